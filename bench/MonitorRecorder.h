#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Records what a sound server plays, from the monitor of its sink, through parec (a child
// process), and notes when each piece arrived. A sample's moment at the output is then known:
// the piece that held it arrived just after its last sample was played. It runs on a thread
// of its own, so the game's event loop goes on undisturbed.
class MonitorRecorder {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kRate = 44100;

    explicit MonitorRecorder(QString source);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    // Starts parec and waits until it delivers; says why not otherwise.
    bool Start(QString *why);
    void Stop();

    // When the first sample louder than `threshold` (of full scale) after `after` was played,
    // if one was before `before`.
    std::optional<Clock::time_point> Onset(Clock::time_point after, Clock::time_point before,
                                           double threshold) const;
    // Whether the sound falls silent (no sample above `threshold` for 2 ms) somewhere between
    // `from` and `to` after `onset`: a dropout, where the server ran out of what to play.
    bool FallsSilent(Clock::time_point onset, std::chrono::milliseconds from,
                     std::chrono::milliseconds to, double threshold) const;
    // What the recording thread itself cost.
    double CpuSeconds() const { return cpuSeconds_; }

  private:
    struct Piece {
        Clock::time_point arrived;
        std::size_t end; // samples recorded with it
    };
    void run();

    QString source_;
    int pipe_ = -1;
    int child_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::vector<Piece> pieces_;
    double cpuSeconds_ = 0;
};
