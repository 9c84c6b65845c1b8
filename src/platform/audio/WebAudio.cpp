// The audio facility in a browser (the web build's Audio.cpp): the same
// one-shots and Mixer, played through Web Audio instead of SDL2_mixer.
//
// Browsers start a page's sound only after the player has touched it, so
// the output is made at open() but resumes at the first touch, click or key
// (the page's listener). The mix is pulled by a ScriptProcessorNode, which
// runs on the page's thread, the game's, between frames. Clips are the
// committed WAV files (16-bit PCM), decoded here and resampled to the
// output's rate, as SDL_mixer does on the desktop.
//
// The "dummy" driver has no output: the mix is pulled by the clock, at a
// device's pace, so one-shots end as they would. Under Node (the command
// built for it) there is no Web Audio at all; any other driver there is a
// warning and silence, as a failed open is on the desktop.

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Log.h"

namespace throng {

struct Audio::Clip {
    std::shared_ptr<const Mixer::Samples> samples;
};

namespace {

// The page's output (web/library.js); its rate, 0 when there is none.
extern "C" int web_audio_open(int frames);
extern "C" void web_audio_close();
extern "C" void web_audio_resume();

constexpr int kBufferFrames = 1024;

// One per process, as on the desktop: the worlds that use audio share it.
int mixerUsers = 0;
std::unique_ptr<Mixer> mixer;
int outputRate = 0;
bool pulledByClock = false;
std::chrono::steady_clock::time_point lastPull;
std::vector<std::int16_t> scratch;

// The dummy output: the frames a device would have taken since the last pull.
void pullByClock() {
    if (!pulledByClock || !mixer) return;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - lastPull).count();
    const auto frames = static_cast<std::size_t>(seconds * outputRate);
    if (frames == 0) return;
    lastPull += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / outputRate));
    // A long pause (a hidden page) plays out at most a second.
    const std::size_t n = std::min<std::size_t>(frames, static_cast<std::size_t>(outputRate));
    scratch.resize(n * 2);
    mixer->mix(scratch.data(), n);
}

bool openMixer(const std::string& driver) {
    if (mixerUsers > 0) {
        ++mixerUsers;
        return true;
    }
    if (driver == "dummy") {
        outputRate = 44100;
        pulledByClock = true;
        lastPull = std::chrono::steady_clock::now();
    } else {
        outputRate = web_audio_open(kBufferFrames);
        pulledByClock = false;
        if (outputRate <= 0) {
            log().warn("audio: no Web Audio here (driver '{}'); playing without sound",
                       driver.empty() ? "default" : driver);
            return false;
        }
    }
    mixer = std::make_unique<Mixer>(outputRate, Audio::kChannels);
    log().info("audio: output open on '{}' at {} Hz", pulledByClock ? "dummy" : "web audio", outputRate);
    ++mixerUsers;
    return true;
}

void closeMixer() {
    if (mixerUsers == 0 || --mixerUsers > 0) return;
    if (!pulledByClock) web_audio_close();
    mixer.reset();
}

std::uint32_t readU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t readU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A 16-bit PCM WAV file as interleaved stereo at `rate`; empty with the
// reason in `why` when it is not one.
Mixer::Samples decodeWav(const std::vector<unsigned char>& file, int rate, std::string& why) {
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        why = "not a WAV file";
        return {};
    }
    int channels = 0, fileRate = 0, bits = 0, format = 0;
    const unsigned char* data = nullptr;
    std::size_t dataBytes = 0;
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::uint32_t size = readU32(&file[at + 4]);
        const std::size_t body = at + 8;
        const std::size_t room = file.size() - body;
        if (std::memcmp(&file[at], "fmt ", 4) == 0 && size >= 16 && room >= 16) {
            format = readU16(&file[body]);
            channels = readU16(&file[body + 2]);
            fileRate = static_cast<int>(readU32(&file[body + 4]));
            bits = readU16(&file[body + 14]);
        } else if (std::memcmp(&file[at], "data", 4) == 0) {
            data = &file[body];
            dataBytes = std::min<std::size_t>(size, room);
        }
        if (size > room) break;
        at = body + size + (size & 1);
    }
    if (format != 1 || bits != 16 || (channels != 1 && channels != 2) || fileRate <= 0 || !data) {
        why = "not 16-bit PCM in one or two channels";
        return {};
    }
    const std::size_t inFrames = dataBytes / (2 * static_cast<std::size_t>(channels));
    const auto sample = [&](std::size_t frame, int channel) {
        const unsigned char* p = data + 2 * (frame * static_cast<std::size_t>(channels) +
                                             static_cast<std::size_t>(std::min(channel, channels - 1)));
        return static_cast<float>(static_cast<std::int16_t>(readU16(p)));
    };
    // Linear interpolation between the file's frames.
    const double step = static_cast<double>(fileRate) / rate;
    const auto outFrames = static_cast<std::size_t>(std::floor(static_cast<double>(inFrames) / step));
    Mixer::Samples out(outFrames * 2);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * step;
        const auto a = static_cast<std::size_t>(pos);
        const std::size_t b = std::min(a + 1, inFrames - 1);
        const auto f = static_cast<float>(pos - static_cast<double>(a));
        for (int c = 0; c < 2; ++c)
            out[2 * i + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(std::lround(sample(a, c) * (1 - f) + sample(b, c) * f));
    }
    return out;
}

}  // namespace

Audio& Audio::of(World& w) { return w.ensureSystem<Audio>(); }

Audio::Audio(World& w) : world_(w) {}

Audio::~Audio() { close(); }

bool Audio::open(const Assets& assets, const std::string& driver) {
    close();
    assets_ = assets;
    open_ = openMixer(driver);
    return open_;
}

void Audio::close() {
    if (open_ && mixer) mixer->stop(this);
    for (auto& [name, c] : clips_) delete c;
    clips_.clear();
    if (open_) closeMixer();
    open_ = false;
}

Audio::Clip* Audio::clip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    Clip* found = nullptr;
    std::string why = "no sounds/" + name + ".wav";
    try {
        // Browsers decode Ogg Vorbis only asynchronously; the committed
        // sounds are WAV.
        const std::filesystem::path path = assets_->resolve("sounds/" + name + ".wav");
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                                   std::istreambuf_iterator<char>());
            std::string bad;
            Mixer::Samples samples = decodeWav(bytes, outputRate, bad);
            if (samples.empty())
                why = path.string() + ": " + (bad.empty() ? "no sound in it" : bad);
            else
                found = new Clip{std::make_shared<Mixer::Samples>(std::move(samples))};
        }
    } catch (const AssetError& e) {
        why = e.what();
    }
    if (!found) log().warn("audio: clip '{}' cannot play ({})", name, why);
    clips_.emplace(name, found);
    return found;
}

bool Audio::preload(const std::string& name) { return open_ && clip(name) != nullptr; }

void Audio::playOneShot(const std::string& name, const Object* target) {
    world_.record("audio", "playOneShot", target, nlohmann::ordered_json::array({name}));
    if (!open_) return;
    Clip* c = clip(name);
    if (!c) return;
    pullByClock();
    if (!pulledByClock) web_audio_resume();
    if (!mixer->play(c->samples, this)) log().debug("audio: all {} channels busy; '{}' dropped", kChannels, name);
}

int Audio::sounding() const {
    pullByClock();
    return mixer ? mixer->voices() : 0;
}

}  // namespace throng

// The page's output pulls the next part of the mix (silence with none).
extern "C" EMSCRIPTEN_KEEPALIVE void throng_web_audio_fill(std::int16_t* out, int frames) {
    if (throng::mixer)
        throng::mixer->mix(out, static_cast<std::size_t>(frames));
    else
        std::fill_n(out, 2 * frames, std::int16_t{0});
}
