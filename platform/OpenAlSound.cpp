#include "OpenAlSound.h"

#include "EnglishReasons.h"
#include "SoundDeviceKeeper.h"
#include "WaveFile.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = TOpenAlSound::Clock;

namespace {
// OpenAL Soft mixes in periods of 1024 frames, three ahead, by default: about 60 ms before an
// effect is heard. Periods of 256 frames keep that near 15 ms. Mixing that often costs the
// CPU, so the device is paused while nothing plays.
constexpr char kOpenAlSettings[] = "period_size = 256\nperiods = 3\n";

// Effects that may sound at once.
constexpr int kVoices = 8;

// OpenAL Soft's own messages are off unless the player asked for them.
bool quietLibraries = false;

void ignoreAlsa(const char *, int, const char *, int, const char *, ...) {}

// OpenAL Soft falls back to ALSA, whose library prints its own errors on stderr (eight lines
// when there is no sound card). Unless the player asked for the libraries' messages, they go.
void quietAlsa() {
    void *alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsa);
    // The library stays loaded: OpenAL Soft uses the same one.
}

// Makes a context current for the calling thread alone where the library can
// (ALC_EXT_thread_local_context), so that two outputs on two threads do not take each other's.
bool makeCurrent(ALCdevice *device, ALCcontext *context) {
    using SetThreadContext = ALCboolean(ALC_APIENTRY *)(ALCcontext *);
    static const auto setThreadContext =
        alcIsExtensionPresent(device, "ALC_EXT_thread_local_context")
            ? reinterpret_cast<SetThreadContext>(alcGetProcAddress(device, "alcSetThreadContext"))
            : nullptr;
    return setThreadContext ? setThreadContext(context) : alcMakeContextCurrent(context);
}

QString noticeLine(TSoundDeviceKeeper::Notice notice) {
    if (notice == TSoundDeviceKeeper::Notice::Gone)
        return "morvane: the sound device went away; the game plays without sound until it is "
               "back";
    return QString("morvane: no sound device could be opened; the game plays without sound%1")
        .arg(quietLibraries ? " (ALSOFT_LOGLEVEL=3 tells why)" : "");
}

ALenum alFormat(const TWave &wave) {
    if (wave.Channels == 1) return wave.BitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return wave.BitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// The thread's side: one device, its context, a buffer for each effect and a few sources.
class Player final : public TSoundDevice {
  public:
    explicit Player(const std::vector<std::optional<TWave>> &waves) : waves_(waves) {}

    ~Player() override { Close(); }
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    bool IsOpen() const override { return device_ != nullptr; }

    bool Open() override {
        device_ = alcOpenDevice(nullptr);
        if (!device_) return false;
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !makeCurrent(device_, context_)) {
            Close();
            return false;
        }
        alGetError();
        buffers_.assign(waves_.size(), 0);
        alGenBuffers(ALsizei(buffers_.size()), buffers_.data());
        for (std::size_t i = 0; i < waves_.size(); ++i)
            if (const std::optional<TWave> &wave = waves_[i])
                alBufferData(buffers_[i], alFormat(*wave), wave->Frames.constData(),
                             ALsizei(wave->Frames.size()), wave->SampleRate);
        alGenSources(kVoices, sources_.data());
        if (alGetError() != AL_NO_ERROR) {
            Close();
            return false;
        }
        if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
            pause_ = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
                alcGetProcAddress(device_, "alcDevicePauseSOFT"));
            resume_ = reinterpret_cast<LPALCDEVICERESUMESOFT>(
                alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
        }
        disconnect_ = alcIsExtensionPresent(device_, "ALC_EXT_disconnect");
        return true;
    }

    void Close() override {
        if (context_) {
            if (sources_[0]) {
                alSourceStopv(kVoices, sources_.data());
                alDeleteSources(kVoices, sources_.data());
            }
            if (!buffers_.empty()) alDeleteBuffers(ALsizei(buffers_.size()), buffers_.data());
            makeCurrent(device_, nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
        device_ = nullptr;
        context_ = nullptr;
        sources_.fill(0);
        buffers_.clear();
        pause_ = nullptr;
        resume_ = nullptr;
        paused_ = false;
    }

    bool Connected() override {
        if (!device_ || !disconnect_) return device_ != nullptr;
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
        return connected == ALC_TRUE;
    }

    // On a free source, or on the one that started longest ago.
    Clock::time_point Play(int effect, Clock::time_point now) override {
        if (!waves_[std::size_t(effect)]) return now;
        Resume();
        std::size_t voice = 0;
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            ALint state = AL_STOPPED;
            alGetSourcei(sources_[i], AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) {
                voice = i;
                break;
            }
            if (started_[i] < started_[voice]) voice = i;
        }
        const ALuint source = sources_[voice];
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, ALint(buffers_[std::size_t(effect)]));
        alSourcePlay(source);
        started_[voice] = now;
        return now + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(waves_[std::size_t(effect)]->Seconds()));
    }

    void StopAll() override {
        if (!context_) return;
        alSourceStopv(kVoices, sources_.data());
    }

    bool Quiet() override {
        for (ALuint source : sources_) {
            ALint state = AL_STOPPED;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) return false;
        }
        return true;
    }

    void Pause() override {
        if (pause_ && !paused_) pause_(device_);
        paused_ = pause_ != nullptr;
    }

    void Resume() {
        if (resume_ && paused_) resume_(device_);
        paused_ = false;
    }

  private:
    const std::vector<std::optional<TWave>> &waves_;
    ALCdevice *device_ = nullptr;
    ALCcontext *context_ = nullptr;
    std::vector<ALuint> buffers_;
    std::array<ALuint, kVoices> sources_{};
    std::array<Clock::time_point, kVoices> started_{};
    LPALCDEVICEPAUSESOFT pause_ = nullptr;
    LPALCDEVICERESUMESOFT resume_ = nullptr;
    bool paused_ = false;
    bool disconnect_ = false;
};
} // namespace

struct TOpenAlSound::Shared {
    struct Request {
        enum Kind { Play, Stop, Prepare } kind;
        int effect;
        Clock::time_point at;
    };

    QList<TSoundEffect> effects;
    std::chrono::milliseconds linger;
    std::chrono::milliseconds rest;

    std::mutex mutex;
    std::condition_variable wake;    // the thread has something to do
    std::condition_variable settled; // the thread has handled what it was given, or ended
    std::vector<Request> requests;
    long asked = 0;
    long handled = 0;
    bool open = false;
    bool quit = false;
    bool ended = false;
    QObject *receiver = nullptr; // of the lines for stderr, while the output lives
    std::atomic<int> dropped{0};

    void ask(Request request) {
        {
            const std::lock_guard lock(mutex);
            requests.push_back(request);
            ++asked;
        }
        wake.notify_one();
    }

    // One line on stderr, written on the GUI thread; none once the output has gone.
    void tell(const QString &line) {
        const std::lock_guard lock(mutex);
        if (receiver)
            QMetaObject::invokeMethod(
                receiver, [line] { qWarning("%s", qPrintable(line)); }, Qt::QueuedConnection);
    }

    void run();
    // Nothing is done before the program first asks for sound, so that it takes nothing from
    // the program's start. False: the output ended first.
    bool waitForFirstRequest();
    // The effects are read once; a file that cannot be used leaves its effect silent.
    std::vector<std::optional<TWave>> loadEffects();
    // Hands the requests to the keeper as they come, until the output ends.
    void serve(TSoundDeviceKeeper &keeper);
    void handle(TSoundDeviceKeeper &keeper, const Request &request);
};

void PrepareOpenAlSoft(const String &applicationName, const String &iconName) {
    static bool prepared = false;
    if (std::exchange(prepared, true)) return;
    if (!qEnvironmentVariableIsSet("ALSOFT_LOGLEVEL")) {
        quietLibraries = true;
        qputenv("ALSOFT_LOGLEVEL", "0");
    }
    // The settings go to the library as a file that lives in memory, for the program's life.
    if (!qEnvironmentVariableIsSet("ALSOFT_CONF")) {
        const int file = memfd_create("openal-settings", MFD_CLOEXEC);
        if (file >= 0 && write(file, kOpenAlSettings, sizeof kOpenAlSettings - 1) ==
                             ssize_t(sizeof kOpenAlSettings - 1))
            qputenv("ALSOFT_CONF", QString("/proc/self/fd/%1").arg(file).toLocal8Bit());
        else if (file >= 0)
            close(file);
    }
    // PulseAudio and PipeWire's Pulse server show the program under this name.
    if (!qEnvironmentVariableIsSet("PULSE_PROP_OVERRIDE"))
        qputenv("PULSE_PROP_OVERRIDE",
                QString("application.name='%1' application.icon_name='%2' media.role='game'")
                    .arg(applicationName, iconName)
                    .toUtf8());
}

TOpenAlSound::TOpenAlSound(const QList<TSoundEffect> &effects, std::chrono::milliseconds linger,
                           std::chrono::milliseconds rest)
    : shared_(new Shared) {
    shared_->effects = effects;
    shared_->linger = linger;
    shared_->rest = rest;
    shared_->receiver = this;
    for (int i = 0; i < effects.size(); ++i)
        index_.insert(effects[i].Name, i);
    thread_ = std::thread([shared = shared_] { shared->run(); });
}

TOpenAlSound::~TOpenAlSound() {
    std::unique_lock lock(shared_->mutex);
    shared_->quit = true;
    shared_->receiver = nullptr;
    shared_->wake.notify_one();
    if (shared_->settled.wait_for(lock, std::chrono::seconds(1),
                                  [this] { return shared_->ended; })) {
        lock.unlock();
        thread_.join();
        delete shared_;
    } else {
        // Held up in the library: the thread keeps what it shares, and the process ends it.
        lock.unlock();
        thread_.detach();
    }
}

void TOpenAlSound::Play(const String &effect) {
    const auto found = index_.constFind(effect);
    if (found == index_.constEnd()) {
        qWarning("morvane: no sound effect is called \"%s\"", qPrintable(effect));
        return;
    }
    shared_->ask({Shared::Request::Play, *found, Clock::now()});
}

void TOpenAlSound::Stop() {
    shared_->ask({Shared::Request::Stop, 0, Clock::now()});
}

void TOpenAlSound::Prepare() {
    shared_->ask({Shared::Request::Prepare, 0, Clock::now()});
}

bool TOpenAlSound::Settle(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    shared_->settled.wait_for(lock, limit, [this] { return shared_->handled == shared_->asked; });
    return shared_->open;
}

int TOpenAlSound::Dropped() const {
    return shared_->dropped;
}

void TOpenAlSound::Shared::run() {
    if (waitForFirstRequest()) {
        if (quietLibraries) quietAlsa();
        const std::vector<std::optional<TWave>> waves = loadEffects();
        Player player(waves);
        TSoundDeviceKeeper keeper(
            player, {linger, rest, kLate}, Clock::now,
            [this](TSoundDeviceKeeper::Notice notice) { tell(noticeLine(notice)); });
        serve(keeper);
        player.Close();
    }
    const std::lock_guard lock(mutex);
    ended = true;
    settled.notify_all();
}

bool TOpenAlSound::Shared::waitForFirstRequest() {
    std::unique_lock lock(mutex);
    wake.wait(lock, [this] { return quit || !requests.empty(); });
    return !quit;
}

std::vector<std::optional<TWave>> TOpenAlSound::Shared::loadEffects() {
    std::vector<std::optional<TWave>> waves;
    QStringList unusable;
    for (const TSoundEffect &effect : effects) {
        QFile file(effect.File);
        QString problem;
        std::optional<TWave> wave;
        errno = 0;
        if (!file.open(QIODevice::ReadOnly))
            problem = FileReason(file, errno);
        else
            wave = ReadWave(file.read(kLargestWaveData + 1024), &problem);
        if (!wave) unusable.append(QString("%1 (%2: %3)").arg(effect.Name, effect.File, problem));
        waves.push_back(std::move(wave));
    }
    if (!unusable.isEmpty())
        tell("morvane: sound effects that cannot be played stay silent: " + unusable.join(", "));
    return waves;
}

void TOpenAlSound::Shared::serve(TSoundDeviceKeeper &keeper) {
    const auto ready = [this] { return quit || !requests.empty(); };
    std::unique_lock lock(mutex);
    for (;;) {
        if (const std::optional<Clock::time_point> due = keeper.NextDue())
            wake.wait_until(lock, *due, ready);
        else
            wake.wait(lock, ready);
        if (quit) return;
        const std::vector<Request> batch = std::exchange(requests, {});
        lock.unlock();
        for (const Request &request : batch)
            handle(keeper, request);
        keeper.Tick();
        lock.lock();
        open = keeper.IsOpen();
        handled += long(batch.size());
        settled.notify_all();
    }
}

void TOpenAlSound::Shared::handle(TSoundDeviceKeeper &keeper, const Request &request) {
    switch (request.kind) {
    case Request::Prepare:
        keeper.Prepare();
        break;
    case Request::Stop:
        keeper.Stop();
        break;
    case Request::Play:
        if (!keeper.Play(request.effect, request.at)) ++dropped;
        break;
    }
}
