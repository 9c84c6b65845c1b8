#include "platform/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/audio/Mixer.h"
#include "platform/core/Log.h"

namespace throng {

struct Audio::Clip {
    std::shared_ptr<const Mixer::Samples> samples;
};

namespace {

// The mixer is one per process: SDL opens one output, so the worlds that
// use audio share it. SDL_mixer opens the output and decodes the clips; the
// mix is ours (its music hook hands us the whole stream), so that a burst of
// one-shots is limited instead of clipped.
int mixerUsers = 0;
// Frames a buffer of the output holds: about 23 ms at 44.1 kHz for a
// speaker, 3 ms for the dummy output.
constexpr int kBufferFrames = 1024;
constexpr int kSilentBufferFrames = 128;
std::unique_ptr<Mixer> mixer;

void SDLCALL fillStream(void*, Uint8* stream, int len) {
    mixer->mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / (2 * sizeof(std::int16_t)));
}

// With no part of SDL left running, SDL_Quit frees what SDL keeps besides
// (the driver hint); it would stop a window's video, so only then.
void quitAudioSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool openMixer(const std::string& driver) {
    if (mixerUsers > 0) {
        ++mixerUsers;
        return true;
    }
    // A normal hint, so SDL_AUDIODRIVER in the environment still decides.
    if (driver.empty())
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    else
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    // Audio brings SDL's event subsystem, which would take SIGINT and
    // SIGTERM for itself and turn them into quit events; a headless run reads
    // no events, so it would never stop. A window that wants them has set
    // them up already (events start once).
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log().warn("audio: no audio driver '{}' ({}); playing without sound", driver.empty() ? "default" : driver,
                   SDL_GetError());
        quitAudioSubsystem();
        return false;
    }
    // No one hears the dummy output, so its buffer can be short: SDL lets
    // two buffers drain when the output closes, and a headless run (a
    // session checked in half a second) would otherwise wait 46 ms for it.
    const char* current = SDL_GetCurrentAudioDriver();
    const bool silent = current && std::string_view(current) == "dummy";
    const int bufferFrames = silent ? kSilentBufferFrames : kBufferFrames;
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, bufferFrames, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        log().warn("audio: cannot open the output on '{}' ({}); playing without sound", SDL_GetCurrentAudioDriver(),
                   Mix_GetError());
        quitAudioSubsystem();
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    mixer = std::make_unique<Mixer>(rate, Audio::kChannels);
    Mix_HookMusic(fillStream, nullptr);
    log().info("audio: output open on '{}'", SDL_GetCurrentAudioDriver());
    ++mixerUsers;
    return true;
}

void closeMixer() {
    if (mixerUsers == 0 || --mixerUsers > 0) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    mixer.reset();
    quitAudioSubsystem();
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
    // This world's one-shots stop with it; other worlds' go on.
    if (open_ && mixer) mixer->stop(this);
    for (auto& [name, c] : clips_) delete c;
    clips_.clear();
    if (open_) closeMixer();
    open_ = false;
}

Audio::Clip* Audio::clip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    Clip* found = nullptr;
    std::string why = "no sounds/" + name + ".wav or .ogg";
    try {
        for (const char* ext : {".wav", ".ogg"}) {
            const std::filesystem::path path = assets_->resolve("sounds/" + name + ext);
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) continue;
            SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
            // Closed here rather than by SDL_mixer, which forgets to when a
            // file is too short to be a sound.
            Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
            if (rw) SDL_RWclose(rw);
            if (!chunk) {
                why = path.string() + ": " + Mix_GetError();
                break;
            }
            // Decoded to the output's format (16-bit stereo); the mixer keeps a copy.
            const auto* first = reinterpret_cast<const std::int16_t*>(chunk->abuf);
            auto samples = std::make_shared<Mixer::Samples>(first, first + chunk->alen / sizeof(std::int16_t));
            Mix_FreeChunk(chunk);
            found = new Clip{std::move(samples)};
            break;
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
    if (!mixer->play(c->samples, this)) log().debug("audio: all {} channels busy; '{}' dropped", kChannels, name);
}

int Audio::sounding() const { return mixer ? mixer->voices() : 0; }

}  // namespace throng
