#include "BvhSkeleton.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>

namespace {

// Compared in this order, exactly and case-sensitively; a keyword acts in every state.
enum Keyword { kwNone, kwOffset, kwRoot, kwOpen, kwClose, kwJoint, kwChannels, kwEnd, kwSite,
               kwMotion, kwFrames, kwFrame, kwTime };

struct KeywordEntry {
    std::string_view text;
    Keyword keyword;
};

constexpr KeywordEntry keywords[] = {
    {"OFFSET", kwOffset}, {"ROOT", kwRoot},         {"{", kwOpen},      {"}", kwClose},
    {"JOINT", kwJoint},   {"CHANNELS", kwChannels}, {"End", kwEnd},     {"Site", kwSite},
    {"MOTION", kwMotion}, {"Frames:", kwFrames},    {"Frame", kwFrame}, {"Time:", kwTime},
};

Keyword keywordOf(std::string_view token) {
    for (const KeywordEntry& entry : keywords)
        if (token == entry.text) return entry.keyword;
    return kwNone;
}

struct ChannelName {
    std::string_view text;
    int32_t code;
};

// Tested in this order; any other name has no code.
constexpr ChannelName channelNames[] = {
    {"Xposition", bvhXposition}, {"Yposition", bvhYposition}, {"Zposition", bvhZposition},
    {"Zrotation", bvhZrotation}, {"Yrotation", bvhYrotation}, {"Xrotation", bvhXrotation},
};

constexpr double pi = 3.141592653589793;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest leading part of the token that reads as a decimal number: optional sign,
// digits with an optional point (at least one digit), optional exponent, read as a
// double and rounded to float. "nan", "inf" and hexadecimal floats are not numbers
// here. 0 when there is none, and 0 when the value rounds to a float infinity, so that
// no offset, frame time or motion value is infinite; the largest float and the
// decimals that round to it read as that float.
float numberOf(std::string_view token) {
    size_t i = 0;
    const size_t n = token.size();
    bool negative = false;
    if (i < n && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    const size_t mantissa = i;
    size_t digits = 0;
    while (i < n && isDigit(token[i])) ++i, ++digits;
    if (i < n && token[i] == '.') {
        ++i;
        while (i < n && isDigit(token[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    size_t end = i;
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (token[j] == '+' || token[j] == '-')) ++j;
        if (j < n && isDigit(token[j])) {
            while (j < n && isDigit(token[j])) ++j;
            end = j;
        }
    }
    double value = 0;
    const std::from_chars_result result =
        std::from_chars(token.data() + mantissa, token.data() + end, value);
    if (result.ec != std::errc()) return 0;  // beyond double range, or below it
    const float rounded = static_cast<float>(value);
    if (std::isinf(rounded)) return 0;
    return negative ? -rounded : rounded;
}

// The token's leading optionally signed run of decimal digits, 0 when there is none.
// A run beyond the 32-bit range saturates at INT32_MIN or INT32_MAX.
int32_t integerOf(std::string_view token) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < token.size() && isDigit(token[i]); ++i)
        magnitude = std::min(limit, magnitude * 10 + (token[i] - '0'));
    if (negative) return static_cast<int32_t>(-magnitude);
    return static_cast<int32_t>(std::min(magnitude, limit - 1));
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Reads the whole file; false on a read error. The text is read into place, sized
// from the length of a regular file (other kinds report lengths that mean nothing
// here) and grown for whatever follows.
bool readAll(std::FILE* file, std::string& text) {
    struct stat info {};
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    text.resize(regular ? static_cast<size_t>(info.st_size) + 1 : 4096);
    size_t used = 0;
    for (;;) {
        used += std::fread(&text[used], 1, text.size() - used, file);
        if (used < text.size()) break;
        text.resize(text.size() * 2);
    }
    text.resize(used);
    return !std::ferror(file);
}

}  // namespace

BvhSkeleton::BvhSkeleton(const std::string& path) { load(path); }

BvhJoint* BvhSkeleton::newJoint() {
    ownedJoints.push_back(std::make_unique<BvhJoint>());
    return ownedJoints.back().get();
}

void BvhSkeleton::leaveEmpty() {
    root = nullptr;
    current = nullptr;
    motionJoints.clear();
    frameCount = 0;
    frameTime = 0;
    ownedJoints.clear();
}

void BvhSkeleton::load(const std::string& path) {
    valueCount = 0;
    jointIndex = 0;
    channelIndex = 0;
    translationMatrix.setIdentity();
    rotationXMatrix.setIdentity();
    rotationYMatrix.setIdentity();
    rotationZMatrix.setIdentity();

    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        std::cout << "File \"" << path << "\" not found.\n";
        return;
    }
    if (verbose) std::cout << "File \"" << path << "\" found.\n";

    std::string text;
    const bool readOk = readAll(file, text);
    std::fclose(file);  // a failure to close changes nothing that was read
    if (!readOk) {
        std::cout << "File \"" << path << "\" could not be read; skeleton left empty.\n";
        return;
    }

    const size_t n = text.size();
    for (size_t i = 0; i < n && state != stateStopped;) {
        while (i < n && isSpace(text[i])) ++i;
        const size_t start = i;
        while (i < n && !isSpace(text[i])) ++i;
        if (i > start) parseToken(std::string_view(text.data() + start, i - start));
    }

    std::string problem;
    if (state == stateStopped)
        problem = "has joint \"" + motionJoints[jointIndex]->name +
                  "\" with children but no channels";
    else if (!root)
        problem = "has no ROOT";
    else if (root->frames.empty())
        problem = "has no frame time after its ROOT";
    else if (motionJoints.empty())
        problem = "has no joint with children";
    if (!problem.empty()) {
        std::cout << "File \"" << path << "\" " << problem << "; skeleton left empty.\n";
        leaveEmpty();
        return;
    }

    frameCount = static_cast<int32_t>(motionJoints.front()->frames.size());
    if (verbose) {
        // A fresh stream: the default notation whatever std::cout was set to.
        std::ostringstream stats;
        stats << "framesNum = " << frameCount << "\nframetime = " << double{frameTime} << "\n"
              << valueCount / (3 * frameCount) - 1 << " bodyparts\n";
        std::cout << stats.str();
    }
}

// Iterative pre-order walk with its own stack, so that however deep a file nests its
// nodes the pass cannot run out of call stack.
void BvhSkeleton::initRestMatrices(BvhJoint* joint) {
    std::vector<BvhJoint*> pending{joint};
    while (!pending.empty()) {
        BvhJoint* node = pending.back();
        pending.pop_back();
        Matrix4 rest;
        rest.setIdentity();
        rest.translate(node->offset[0], node->offset[1], node->offset[2]);
        node->frames.push_back(rest);
        if (!node->children.empty()) motionJoints.push_back(node);
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
}

void BvhSkeleton::parseToken(std::string_view token) {
    if (state == stateStopped) return;

    const Keyword keyword = keywordOf(token);
    switch (keyword) {
    case kwOffset:
        offsetIndex = 0;
        state = stateOffset;
        return;
    case kwRoot:
        root = newJoint();
        current = root;
        state = stateRootName;
        return;
    case kwOpen:
        return;
    case kwClose:
        if (current != root) {
            current = current->parent;
            state = stateIdle;
        }
        return;
    case kwJoint:
    case kwSite: {
        if (!current) return;  // before the first ROOT there is no node to nest in
        BvhJoint* joint = newJoint();
        joint->parent = current;
        current->children.push_back(joint);
        current = joint;
        state = keyword == kwJoint ? stateJointName : stateIdle;
        return;
    }
    case kwChannels:
        state = stateChannels;
        return;
    case kwEnd:
        state = stateEndSite;
        return;
    case kwMotion:
        state = stateMotionHeader;
        return;
    case kwFrames:
        state = stateFrameCount;
        return;
    case kwFrame:
        state = stateFrameTimeLabel;
        return;
    case kwTime:
        state = stateFrameTime;
        return;
    case kwNone:
        break;
    }

    // OFFSET and CHANNELS may come before the first ROOT; their values then have no
    // node to go to and are passed over. Every other state needs a ROOT to be entered.
    switch (state) {
    case stateOffset:
        if (!current) return;
        current->offset[offsetIndex] = numberOf(token);
        if (++offsetIndex == 3) {
            offsetIndex = 0;
            state = stateIdle;
        }
        return;
    case stateChannels:
        if (!current) return;
        if (declaredChannels == 0) {
            declaredChannels = integerOf(token);
        } else {
            for (const ChannelName& channel : channelNames) {
                if (token == channel.text) {
                    current->channels.push_back(channel.code);
                    break;
                }
            }
        }
        if (static_cast<int64_t>(current->channels.size()) == declaredChannels) {
            declaredChannels = 0;
            state = stateIdle;
        }
        return;
    case stateJointName:
        current->name = token;
        state = stateIdle;
        return;
    case stateRootName:
        root->name = token;
        state = stateIdle;
        return;
    case stateFrameCount:
        frameCount = integerOf(token);
        state = stateIdle;
        return;
    case stateFrameTime:
        frameTime = numberOf(token);
        current = root;
        if (root) initRestMatrices(root);
        state = stateMotion;
        return;
    case stateMotion:
        motionValue(token);
        return;
    default:  // idle, end site, motion header, frame-time label: passed over
        return;
    }
}

void BvhSkeleton::motionValue(std::string_view token) {
    if (motionJoints.empty()) return;  // no joint to take it: passed over
    BvhJoint* joint = motionJoints[jointIndex];
    if (joint->channels.empty()) {
        state = stateStopped;
        return;
    }
    if (valueCount < std::numeric_limits<int32_t>::max()) ++valueCount;

    const float v = numberOf(token);
    const auto angle = [v] { return static_cast<float>(v * pi / -180.0f); };
    const int32_t code = joint->channels[channelIndex];
    switch (code) {
    case bvhXposition: translationMatrix.translate(v, 0, 0); break;
    case bvhYposition: translationMatrix.translate(0, v, 0); break;
    case bvhZposition: translationMatrix.translate(0, 0, v); break;
    case bvhZrotation: rotationZMatrix.rotateZ(angle()); break;
    case bvhXrotation: rotationXMatrix.rotateX(angle()); break;
    case bvhYrotation: rotationYMatrix.rotateY(angle()); break;
    }

    if (++channelIndex >= static_cast<int32_t>(joint->channels.size())) {
        // Repeated position channels of one axis add up in float, and the sum can leave
        // the float range although each value is inside it. Once infinite it stays
        // infinite whatever follows, so one look at the finished sums finds every such
        // axis; it is stored as 0, as a single value beyond the range reads. An infinite
        // translation would turn the product with the rotation below into NaN.
        for (int element = 12; element <= 14; ++element)
            if (std::isinf(translationMatrix.m[element])) translationMatrix.m[element] = 0;
        translationMatrix = translationMatrix * ((rotationZMatrix * rotationXMatrix) * rotationYMatrix);
        joint->frames.push_back(translationMatrix);
        translationMatrix.setIdentity();
        rotationXMatrix.setIdentity();
        rotationYMatrix.setIdentity();
        rotationZMatrix.setIdentity();
        channelIndex = 0;
        ++jointIndex;
    }
    if (jointIndex >= static_cast<int32_t>(motionJoints.size())) jointIndex = 0;
}
