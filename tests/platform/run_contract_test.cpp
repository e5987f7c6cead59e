// The run contract end to end, as a person would meet it: the test application
// (run_test_app.cpp) starts under its own Xvfb in a fresh folder with a data/ folder,
// xdotool types and clicks into its window, and the handler log on its stdout, its
// exit status and the screenshots it leaves in data/ are checked.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int timeoutMs = 30000;  // generous: the sanitizer build is slow to start

// A private X server of the given screen size; DISPLAY points at it while it lives.
class Xvfb {
public:
    Xvfb(int w, int h) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
        std::string fd = std::to_string(fds[1]);
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // no stray server if the test dies
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            // -noreset: the server would otherwise reset whenever its last client left, and
            // refuse connections meanwhile.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts connections, the digits and
        // the newline in two writes: the pipe stays open until the newline is in, as
        // a server whose second write fails stops with a fatal error.
        std::string number;
        pollfd p = {fds[0], POLLIN, 0};
        char c;
        while (number.find('\n') == std::string::npos && poll(&p, 1, timeoutMs) == 1 && read(fds[0], &c, 1) == 1)
            number += c;
        if (number.find('\n') != std::string::npos) {
            display = ":" + std::to_string(std::atoi(number.c_str()));
            setenv("DISPLAY", display.c_str(), 1);
        }
        close(fds[0]);
    }
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    pid_t pid = -1;
    std::string display;
};

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/run-contract-XXXXXX";
        path = mkdtemp(pattern);
        mkdir((path + "/data").c_str(), 0755);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

// The test application as a child process: its stdin a pipe we write to, its stdout
// a pipe we read line by line.
class App {
public:
    App(const std::string& folder) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            if (chdir(folder.c_str()) != 0) _exit(126);
            execl(RUN_TEST_APP, RUN_TEST_APP, (char*)nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toApp = in[1];
        fromApp = out[0];
    }
    ~App() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (toApp >= 0) close(toApp);
        if (fromApp >= 0) close(fromApp);
    }

    void send(const char* line) { ASSERT_GT(write(toApp, line, std::strlen(line)), 0); }

    // Reads until a line from index `from` on starts with prefix and contains text;
    // returns its index, or -1 after the time-out.
    int waitFor(const std::string& prefix, size_t from = 0, const std::string& text = "") {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (size_t i = from;;) {
            for (; i < lines.size(); i++)
                if (lines[i].compare(0, prefix.size(), prefix) == 0 && lines[i].find(text) != std::string::npos)
                    return (int)i;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome((int)left.count())) return -1;
        }
    }

    // Waits for the process to end; its exit status, or -1 when it did not exit normally.
    int waitExit() {
        while (readSome(timeoutMs)) {}
        int status = 0;
        for (int i = 0; i < timeoutMs / 10; i++) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }

    std::string log() const {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }

    std::vector<std::string> lines;

private:
    bool readSome(int ms) {
        pollfd p = {fromApp, POLLIN, 0};
        if (poll(&p, 1, ms) != 1) return false;
        char buf[4096];
        ssize_t n = read(fromApp, buf, sizeof buf);
        if (n <= 0) return false;
        partial.append(buf, n);
        for (size_t nl; (nl = partial.find('\n')) != std::string::npos; partial.erase(0, nl + 1))
            lines.push_back(partial.substr(0, nl));
        return true;
    }

    pid_t pid = -1;
    int toApp = -1, fromApp = -1;
    std::string partial;
};

void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << "xdotool " << args;
}

bool fileExists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

struct Rgb { int r, g, b; };

// The pixel at column x of row y counted from the image's top row.
Rgb pixelFromTop(FIBITMAP* image, int x, int y) {
    const BYTE* row = FreeImage_GetScanLine(image, FreeImage_GetHeight(image) - 1 - y);  // rows are stored bottom-up
    const BYTE* p = row + 3 * x;
    return {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]};
}

// The test application's pattern: red top-left rectangle (0,0)-(200,100), green
// (0,h-50)-(w/2,h), the frame patch (w-60,300)-(w-10,350) in the colour that encodes
// the frame number, background (10, 20, 30) elsewhere.
void expectPattern(const std::string& path, int w, int h, int frame) {
    SCOPED_TRACE(path);
    FIBITMAP* image = FreeImage_Load(FIF_PNG, path.c_str());
    ASSERT_NE(image, nullptr) << "no PNG at " << path;
    EXPECT_EQ((int)FreeImage_GetWidth(image), w);
    EXPECT_EQ((int)FreeImage_GetHeight(image), h);
    EXPECT_EQ(FreeImage_GetBPP(image), 24u);
    if ((int)FreeImage_GetWidth(image) == w && (int)FreeImage_GetHeight(image) == h) {
        struct Probe { int x, y; Rgb colour; const char* where; };
        const Probe probes[] = {
            {5, 5, {255, 0, 0}, "top left: red"},
            {195, 95, {255, 0, 0}, "inside the red rectangle's far corner"},
            {205, 5, {10, 20, 30}, "right of the red rectangle"},
            {5, 105, {10, 20, 30}, "below the red rectangle"},
            {5, h - 5, {0, 255, 0}, "bottom left: green"},
            {w / 2 - 5, h - 45, {0, 255, 0}, "inside the green rectangle's far corner"},
            {w / 2 + 5, h - 5, {10, 20, 30}, "bottom right: background"},
            {w - 5, 5, {10, 20, 30}, "top right: background"},
            {w - 35, 325, {frame & 255, (frame >> 8) & 255, (frame >> 16) & 255}, "frame patch"},
        };
        for (const Probe& p : probes) {
            Rgb got = pixelFromTop(image, p.x, p.y);
            EXPECT_TRUE(got.r == p.colour.r && got.g == p.colour.g && got.b == p.colour.b)
                << p.where << " at (" << p.x << ", " << p.y << "): got " << got.r << "," << got.g << "," << got.b;
        }
    }
    FreeImage_Unload(image);
}

int indexOf(const std::vector<std::string>& lines, const std::string& prefix, size_t from = 0) {
    for (size_t i = from; i < lines.size(); i++)
        if (lines[i].compare(0, prefix.size(), prefix) == 0) return (int)i;
    return -1;
}

// The frame number in a line "keyPressed <key> frame <n>": the frames finished when
// the key arrived, so the key is followed by frame n.
int keyFrame(const std::string& line) {
    int key, frame = -1;
    std::sscanf(line.c_str(), "keyPressed %d frame %d", &key, &frame);
    return frame;
}

// Waits until the frame that followed the key logged at line keyLine has been shown:
// the test application logs the draw of the frame after it. Its index, or -1.
int waitShown(App& app, int keyLine) {
    if (keyLine < 0) return -1;
    return app.waitFor("draw frame " + std::to_string(keyFrame(app.lines[keyLine]) + 1) + " ", keyLine);
}

// The frames at which the S keys logged from line `from` to line `to` arrived.
std::vector<int> saveFrames(const std::vector<std::string>& lines, size_t from, size_t to) {
    std::vector<int> frames;
    for (size_t i = from; i < to && i < lines.size(); i++)
        if (lines[i].compare(0, 14, "keyPressed 83 ") == 0) frames.push_back(keyFrame(lines[i]));
    return frames;
}

// Parses "<name> x y ... mouse mx my" and checks the stored mouse equals (x, y).
void expectMouseStored(const std::string& line) {
    int x, y, mx, my;
    char name[32];
    ASSERT_EQ(std::sscanf(line.c_str(), "%31s %d %d", name, &x, &y), 3) << line;
    const char* mouse = std::strstr(line.c_str(), "mouse ");
    ASSERT_NE(mouse, nullptr) << line;
    ASSERT_EQ(std::sscanf(mouse, "mouse %d %d", &mx, &my), 2) << line;
    EXPECT_EQ(mx, x) << line;
    EXPECT_EQ(my, y) << line;
}

TEST(RunContract, WindowSessionWithKeysMouseScreenshotsAndEscape) {
    Xvfb server(1280, 800);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    TempFolder folder;
    App app(folder.path);
    std::string data = folder.path + "/data/";

    // Set-up waits for us: input sent now is queued before the first frame.
    ASSERT_GE(app.waitFor("setup"), 0) << app.log();
    xdotool("mousemove 300 300 click 1 key a");
    app.send("go\n");
    int firstDone = app.waitFor("draw frame 1 ");
    ASSERT_GE(firstDone, 0) << app.log();

    // Start-up order: set-up, one update, then the main loop's first frame; the key
    // arrived before the first frame, the mouse events were dropped whole.
    const std::vector<std::string>& lines = app.lines;
    EXPECT_EQ(lines[0], "setup frame 0 mouse 0 0");
    EXPECT_EQ(lines[1], "update frame 0");
    int firstDraw = indexOf(lines, "draw frame 0 ");
    ASSERT_GE(firstDraw, 0);
    EXPECT_EQ(lines[firstDraw], "draw frame 0 size 1280 800 mouse 0 0");
    int earlyKey = indexOf(lines, "keyPressed 97 frame 0");
    EXPECT_GE(earlyKey, 0) << "a key before the first frame is delivered\n" << app.log();
    for (int i = 0; i < firstDone; i++) {
        EXPECT_EQ(lines[i].find("moved"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("pressed "), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("released"), std::string::npos) << lines[i];
    }
    EXPECT_NE(lines[firstDone].find("mouse 0 0"), std::string::npos) << "dropped events stored no position";

    // Three S: 0.png, 1.png, 2.png, each the frame that followed its key, drawn
    // completely. A special key (F1) arrives as 1 + 256 and, coming after them, tells
    // that the saves are done once the frame that followed it has been shown.
    size_t before = app.lines.size();
    xdotool("mousemove 640 400 key S key S key S key F1");
    int f1 = app.waitFor("keyPressed 257", before);
    ASSERT_GE(waitShown(app, f1), 0) << app.log();
    std::vector<int> frames = saveFrames(app.lines, before, f1);
    ASSERT_EQ(frames.size(), 3u) << app.log();
    for (int n = 0; n < 3; n++) expectPattern(data + std::to_string(n) + ".png", 1280, 800, frames[n]);
    EXPECT_GE(app.waitFor("keyReleased 257"), 0);

    // A save that cannot be written: one error line, the counter still advances, the
    // run goes on.
    ASSERT_EQ(rename((folder.path + "/data").c_str(), (folder.path + "/away").c_str()), 0);
    before = app.lines.size();
    xdotool("key S key F2");
    ASSERT_GE(waitShown(app, app.waitFor("keyPressed 258", before)), 0) << app.log();
    ASSERT_EQ(rename((folder.path + "/away").c_str(), (folder.path + "/data").c_str()), 0);
    size_t second = app.lines.size();
    xdotool("key S key U key F3");
    int f3 = app.waitFor("keyPressed 259", second);
    ASSERT_GE(waitShown(app, f3), 0) << app.log();
    EXPECT_FALSE(fileExists(data + "3.png"));
    frames = saveFrames(app.lines, second, f3);
    ASSERT_EQ(frames.size(), 1u) << app.log();
    expectPattern(data + "4.png", 1280, 800, frames[0]);
    std::vector<std::string> errors;
    for (size_t i = before; i < app.lines.size(); i++)
        if (app.lines[i].compare(0, 10, "OF_ERROR: ") == 0) errors.push_back(app.lines[i]);
    ASSERT_EQ(errors.size(), 2u) << app.log();
    EXPECT_EQ(errors[0], "OF_ERROR: ofSaveScreen: cannot write \"data/3.png\": the file could not be written");
    EXPECT_EQ(errors[1], "OF_ERROR: ofSaveScreen: cannot write \"data/missing/shot.png\": the file could not be written");

    // Click and drag: pressed, dragged with the pressed button, released with
    // position, then the argument-less release; the position stored before each.
    before = app.lines.size();
    xdotool("mousemove 400 400 mousedown 1 mousemove 450 420 mouseup 1");
    int releasedBare = app.waitFor("released()", before);
    ASSERT_GE(releasedBare, 0) << app.log();
    int pressed = indexOf(app.lines, "pressed ", before);
    int dragged = indexOf(app.lines, "dragged ", before);
    int released = indexOf(app.lines, "released ", before);
    ASSERT_TRUE(pressed >= 0 && dragged > pressed && released > dragged) << app.log();
    EXPECT_EQ(releasedBare, released + 1);
    int px, py, pb, dx, dy, db, rx, ry, rb;
    ASSERT_EQ(std::sscanf(app.lines[pressed].c_str(), "pressed %d %d %d", &px, &py, &pb), 3);
    ASSERT_EQ(std::sscanf(app.lines[dragged].c_str(), "dragged %d %d %d", &dx, &dy, &db), 3);
    ASSERT_EQ(std::sscanf(app.lines[released].c_str(), "released %d %d %d", &rx, &ry, &rb), 3);
    EXPECT_NEAR(px, 400, 2);  // a window border may shift the origin by a pixel
    EXPECT_NEAR(py, 400, 2);
    EXPECT_EQ(pb, 0);         // GLUT_LEFT_BUTTON
    EXPECT_EQ(db, pb);
    EXPECT_EQ(rb, pb);
    EXPECT_EQ(rx - px, 50);
    EXPECT_EQ(ry - py, 20);
    for (int i = (int)before; i < releasedBare; i++)
        if (app.lines[i].find("mouse ") != std::string::npos) expectMouseStored(app.lines[i]);

    // Escape reaches the key handler, then the process ends with status 0 after the
    // exit handler ran the application's exit and deleted it. With no screenshot asked
    // for, no frame is drawn in between.
    xdotool("key Escape");
    EXPECT_EQ(app.waitExit(), 0) << app.log();
    int escape = indexOf(app.lines, "keyPressed 27");
    ASSERT_GE(escape, 0) << app.log();
    std::vector<std::string> afterEscape(app.lines.begin() + escape + 1, app.lines.end());
    EXPECT_EQ(afterEscape, (std::vector<std::string>{"exit", "destroyed"})) << app.log();
}

TEST(RunContract, WindowGoesFullScreenOnALargerScreen) {
    Xvfb server(1920, 1080);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    TempFolder folder;
    App app(folder.path);

    ASSERT_GE(app.waitFor("setup"), 0) << app.log();
    app.send("go\n");
    // The first frame is drawn at the created size; full screen follows from it.
    ASSERT_GE(app.waitFor("draw frame 0 size 1280 800"), 0) << app.log();
    ASSERT_GE(app.waitFor("resized 1920 1080"), 0) << app.log();
    // The test application logs every draw at a new size.
    int fullDraw = app.waitFor("draw frame", 0, "size 1920 1080");
    ASSERT_GE(fullDraw, 0) << app.log();

    size_t before = app.lines.size();
    xdotool("mousemove 960 540 key S key F1");
    int f1 = app.waitFor("keyPressed 257", before);
    ASSERT_GE(waitShown(app, f1), 0) << app.log();
    std::vector<int> frames = saveFrames(app.lines, before, f1);
    ASSERT_EQ(frames.size(), 1u) << app.log();
    expectPattern(folder.path + "/data/0.png", 1920, 1080, frames[0]);

    // S and Escape in one batch of events, with no frame between them (W holds the
    // handler until both have arrived): the screenshot is still taken, of the one
    // frame drawn before the exit.
    before = app.lines.size();
    xdotool("key W key S key Escape");
    EXPECT_EQ(app.waitExit(), 0) << app.log();
    frames = saveFrames(app.lines, before, app.lines.size());
    int escape = indexOf(app.lines, "keyPressed 27 ", before);
    ASSERT_EQ(frames.size(), 1u) << app.log();
    ASSERT_GE(escape, 0) << app.log();
    EXPECT_EQ(keyFrame(app.lines[escape]), frames[0]) << "S and Escape did not arrive in one batch\n" << app.log();
    std::vector<std::string> afterEscape(app.lines.begin() + escape + 1, app.lines.end());
    EXPECT_EQ(afterEscape, (std::vector<std::string>{"draw after Escape frame " + std::to_string(frames[0]), "exit",
                                                     "destroyed"}))
        << app.log();
    expectPattern(folder.path + "/data/1.png", 1920, 1080, frames[0]);
}

}  // namespace
