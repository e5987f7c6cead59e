// The run command's wait for the piece, shown the way a slow set-up shows it: the piece
// runs on the command's own virtual screen in a fresh folder whose right-hand recording
// is a FIFO, so that set-up blocks on opening it until the test writes the recording
// in, or for as long as the test writes nothing. DISPLAY is unset for the command, so
// it never touches the display the tests run on.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the command allows set-up, and the seconds of frames it lets pass after it.
constexpr int setupLimit = 60;
constexpr double settleSeconds = 5;

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

double wallSeconds() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double modifiedSeconds(const std::string& path) {
    struct stat s;
    if (stat(path.c_str(), &s) != 0) return -1;
    return s.st_mtim.tv_sec + s.st_mtim.tv_nsec * 1e-9;
}

// A writer for the FIFO once the piece has opened it for reading, or -1 when no reader
// came within the given seconds. Opening without blocking fails while there is none.
int openFifoWriter(const std::string& path, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The command run on the built piece in a fresh folder: data/ holds a copy of the left
// recording and a FIFO in place of the right one; stdout and stderr go to files there.
class CommandRun {
public:
    CommandRun() {
        char pattern[] = "/tmp/run-script-XXXXXX";
        folder = mkdtemp(pattern);
        fifo = folder + "/data/rwrist.bvh.txt";
        mkdir((folder + "/data").c_str(), 0755);
        std::ofstream(folder + "/data/lwrist.bvh.txt") << slurp(VESKA_DATA_DIR "/lwrist.bvh.txt");
        mkfifo(fifo.c_str(), 0644);
        started = std::chrono::steady_clock::now();
        pid = fork();
        if (pid == 0) {
            setpgid(0, 0);  // its own group, so that a test that gives up stops all of it
            if (chdir(folder.c_str()) != 0) _exit(126);
            int out = open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            unsetenv("DISPLAY");
            execl(RUN_ON_XVFB, RUN_ON_XVFB, VESKA_EXE, (char*)nullptr);
            _exit(127);
        }
        setpgid(pid, pid);
        group = pid;
    }
    ~CommandRun() {
        if (group > 0) kill(-group, SIGKILL);  // never kill(1, ...): a failed fork leaves -1
        if (pid > 0) waitpid(pid, nullptr, 0);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // Writes the right recording into the FIFO; the wall-clock time at which set-up
    // could go on, or -1 when the piece never opened it.
    double releaseSetup() {
        int fd = openFifoWriter(fifo, 30);
        if (fd < 0) return -1;
        std::string text = slurp(VESKA_DATA_DIR "/rwrist.bvh.txt");
        for (size_t done = 0; done < text.size();) {
            ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += (size_t)n;
        }
        close(fd);
        return wallSeconds();
    }

    // Waits up to `limit` seconds for the command to end: its exit status, or -1 when it
    // did not end in time or not normally.
    int finish(double limit) {
        auto deadline = started + std::chrono::duration<double>(limit);
        while (!ended()) {
            if (std::chrono::steady_clock::now() >= deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Whether the command has ended; the first time it finds so, it reaps the command and
    // keeps its status and the time it took.
    bool ended() {
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        }
        return pid <= 0;
    }

    // Whether a process the command started still runs: the command, the piece, Xvfb and
    // xdotool are all in the command's process group, which is gone once the last of them
    // has ended and been reaped.
    bool anythingStillRuns() const { return kill(-group, 0) == 0 || errno != ESRCH; }

    // Sends a signal to the command alone, as a terminal or a supervisor would.
    void signal(int sig) const {
        if (pid > 0) kill(pid, sig);
    }

    std::string out() const { return slurp(folder + "/out"); }
    std::string err() const { return slurp(folder + "/err"); }
    std::string screenshot() const { return folder + "/data/0.png"; }

    std::string folder, fifo;
    double elapsed = -1;  // seconds from the start to the end of the command

private:
    pid_t pid = -1, group = -1;
    int status = 0;
    std::chrono::steady_clock::time_point started;
};

// Set-up held for longer than the settle time, as a slow disk or a slow machine holds it:
// the screenshot still comes the settle time after set-up could end, so it shows the
// hands and not the first frame's single ball.
TEST(RunScript, SettlesForSecondsCountedFromTheEndOfASlowSetUp) {
    CommandRun run;
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds + 3));
    double released = run.releaseSetup();
    ASSERT_GT(released, 0) << "the piece never opened its right recording\n" << run.err();

    ASSERT_EQ(run.finish(setupLimit + 120), 0) << run.err();
    EXPECT_FALSE(run.anythingStillRuns()) << "a process the command started outlived it";
    EXPECT_EQ(run.err(), "");
    std::vector<std::string> out = linesOf(run.out());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "screenshot: " + run.screenshot());

    double taken = modifiedSeconds(run.screenshot());
    EXPECT_GE(taken - released, settleSeconds - 0.2) << "the screenshot came too soon after set-up";
    FIBITMAP* image = FreeImage_Load(FIF_PNG, run.screenshot().c_str());
    ASSERT_NE(image, nullptr) << "no readable PNG";
    EXPECT_EQ(FreeImage_GetBPP(image), 24u);
    FreeImage_Unload(image);
}

// Set-up that never ends: one line and exit status 1 within the limit, no screenshot,
// and the piece stopped (nothing has the FIFO open for reading any more).
TEST(RunScript, SetUpThatNeverEndsFailsWithOneLineWithinTheLimit) {
    CommandRun run;
    int status = run.finish(setupLimit + 60);
    ASSERT_NE(status, -1) << "the command did not end\n" << run.err();
    EXPECT_FALSE(run.anythingStillRuns()) << "a process the command started outlived it";
    EXPECT_EQ(status, 1);
    EXPECT_LE(run.elapsed, setupLimit + 15);

    std::vector<std::string> err = linesOf(run.err());
    ASSERT_EQ(err.size(), 1u) << run.err();
    EXPECT_EQ(err[0].rfind("scripts/run: set-up did not end within ", 0), 0u) << err[0];
    EXPECT_EQ(run.out().find("screenshot:"), std::string::npos) << run.out();
    struct stat s;
    EXPECT_NE(stat(run.screenshot().c_str(), &s), 0) << "a screenshot was written";

    int fd = open(run.fifo.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_LT(fd, 0) << "the piece still runs: it has its recording open";
    if (fd >= 0) close(fd);
}

// A command stopped by a signal while set-up waits: it ends within the time it allows a
// process to stop, and has stopped the piece and Xvfb when it does.
TEST(RunScript, SignalledCommandLeavesNothingRunning) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        CommandRun run;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ASSERT_FALSE(run.ended()) << strsignal(sig) << ": the command ended before the signal\n" << run.err();
        run.signal(sig);
        int status = run.finish(3 + 15);
        EXPECT_NE(status, 0) << strsignal(sig) << ": the command ended with status 0";
        ASSERT_TRUE(run.ended()) << strsignal(sig) << ": the command did not end\n" << run.err();
        EXPECT_FALSE(run.anythingStillRuns()) << strsignal(sig) << ": a process the command started outlived it";
        EXPECT_EQ(run.out().find("screenshot:"), std::string::npos) << run.out();
    }
}

}  // namespace
