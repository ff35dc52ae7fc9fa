// The desktop program playing a cartridge at normal speed for a while: the process's CPU time
// (getrusage) against the wall clock, and the spread of the intervals between painted frames.
//   tarvo_window_soak [SECONDS] [CARTRIDGE] [play|paused|stopped|none|nowait]
//   (defaults: 30 s, the demo cartridge, play; paused, stopped and none, started without the
//   cartridge, measure the idle program; nowait fast-forwards the game through Options > Fast
//   Forward with no speed limit and sets the frames it runs a second, painted or not, beside the
//   rate of `tarvo-headless --bench` on the same cartridge, run in this process by turns with the
//   window from its saved state)
// Runs on the display in DISPLAY (Xvfb works), else on Qt's offscreen platform.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "headless/runner.h"
#include "shell/app/program.h"
#include "shell/commands/command_table.h"
#include "shell/window/commands.h"
#include "shell/window/main_window.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Frames run over wall and CPU seconds.
struct Rate {
  double frames = 0;
  double wall = 0;
  double cpu = 0;
  double fps() const { return wall > 0 ? frames / wall : 0.0; }
  double cpuFps() const { return cpu > 0 ? frames / cpu : 0.0; }
  void add(const Rate& run) {
    frames += run.frames;
    wall += run.wall;
    cpu += run.cpu;
  }
};

// `tarvo-headless --bench --frames N [--load-state STATE] CARTRIDGE` in this process: its bench
// line, and its rate from that line with the CPU time it took.
Rate HeadlessRun(const std::string& cartridge, std::uint64_t frames, const std::string& state,
                 bool print) {
  const std::string count = std::to_string(frames);
  std::vector<std::string_view> args{"--bench", "--frames", count};
  if (!state.empty()) args.insert(args.end(), {"--load-state", state});
  args.push_back(cartridge);
  std::ostringstream out;
  std::ostringstream err;
  const double cpuStart = CpuSeconds();
  if (tarvo::headless::RunCommandLine(args, out, err) != tarvo::headless::kExitOk) {
    std::fprintf(stderr, "tarvo-headless --bench failed: %s", err.str().c_str());
    std::exit(1);
  }
  Rate rate;
  rate.cpu = CpuSeconds() - cpuStart;
  const std::string line = out.str();
  unsigned long long run = 0;
  if (std::sscanf(line.c_str(), "bench: %llu frames in %lf s", &run, &rate.wall) != 2) {
    std::fprintf(stderr, "no bench line: %s", line.c_str());
    std::exit(1);
  }
  rate.frames = static_cast<double>(run);
  if (print) std::printf("tarvo-headless --bench --frames %s: %s", count.c_str(), line.c_str());
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string cartridge = argc > 2 ? argv[2] : TARVO_BINARY_DIR "/tarvo-demo.wsc";
  const std::string mode = argc > 3 ? argv[3] : "play";
  const bool noWait = mode == "nowait";
  // nowait measures in one-second turns, each followed by as many frames of the headless runner
  // as it runs in about a second, so a load on the machine that changes meanwhile weighs on both
  // figures alike.
  const int turns = noWait ? std::max(1, seconds) : 1;
  const int turnMs = seconds * 1000 / turns;
  std::uint64_t chunkFrames = 0;
  if (noWait) {
    chunkFrames = static_cast<std::uint64_t>(
        std::max(1000.0, HeadlessRun(cartridge, 2000, {}, false).fps() * turnMs / 1000));
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarvo-soak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string statePath = (folder / "turn.sta").string();

  using Clock = std::chrono::steady_clock;
  std::vector<double> intervals;  // ms between painted frames
  intervals.reserve(static_cast<std::size_t>(seconds) * 100);
  Clock::time_point last{};
  bool measuring = false;

  tarvo::shell::Program program;
  const std::vector<std::string> arguments =
      mode == "none" ? std::vector<std::string>{} : std::vector<std::string>{cartridge};
  program.start(arguments, folder.string(), [&](tarvo::shell::MainWindow& window) {
    window.displayWidget().onPainted = [&] {
      const Clock::time_point now = Clock::now();
      if (measuring && last != Clock::time_point{}) {
        intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      }
      last = now;
    };
  });

  // The idle modes: the game held after a second of play.
  if (mode == "paused" || mode == "stopped") {
    QTimer::singleShot(1000, [&] {
      tarvo::shell::RunCommand(program.window(), mode == "paused" ? tarvo::shell::cmd::kPause
                                                                  : tarvo::shell::cmd::kStop);
    });
  }
  // Fast-forward through the Options menu's toggle, with no speed limit, after a second of play.
  if (noWait) {
    QTimer::singleShot(1000, [&] {
      tarvo::shell::RunCommand(program.window(), tarvo::shell::cmd::kFastLimit2 + 3);
      tarvo::shell::RunCommand(program.window(), tarvo::shell::cmd::kFastForward);
    });
  }
  // Two seconds to settle (the load, the first paints), then the measured turns.
  Rate window;  // frames run while fast-forwarding, not frames painted
  Rate headless;
  double cpuStart = 0;
  Clock::time_point wallStart;
  std::uint64_t framesStart = 0;
  const auto framesRun = [&] { return program.window().session().pacing().fastFrames; };
  const auto begin = [&] {
    measuring = true;
    last = {};
    cpuStart = CpuSeconds();
    wallStart = Clock::now();
    framesStart = framesRun();
  };
  int turnsDone = 0;
  std::function<void()> endTurn = [&] {
    window.add({static_cast<double>(framesRun() - framesStart),
                std::chrono::duration<double>(Clock::now() - wallStart).count(),
                CpuSeconds() - cpuStart});
    measuring = false;
    // The headless runner goes on from the window's game, so both run the same stretch of it.
    if (noWait && !program.window().session().saveState(statePath)) {
      std::fprintf(stderr, "state cannot be saved: %s\n", statePath.c_str());
      std::exit(1);
    }
    if (++turnsDone == turns) {
      program.window().close();
      return;
    }
    // The window's loop waits meanwhile, as any long step would make it.
    headless.add(HeadlessRun(cartridge, chunkFrames, statePath, false));
    begin();
    QTimer::singleShot(turnMs, endTurn);
  };
  QTimer::singleShot(2000, [&] {
    begin();
    QTimer::singleShot(turnMs, endTurn);
  });
  app.exec();
  program.shutDown();
  // The last turn's headless share, so both have as many turns.
  if (noWait) headless.add(HeadlessRun(cartridge, chunkFrames, statePath, true));
  std::filesystem::remove_all(folder);

  std::sort(intervals.begin(), intervals.end());
  const auto percentile = [&](double p) {
    if (intervals.empty()) return 0.0;
    return intervals[std::min(intervals.size() - 1,
                              static_cast<std::size_t>(p / 100 * intervals.size()))];
  };
  double sum = 0;
  for (const double interval : intervals) sum += interval;
  std::printf("platform %s, %d s, %s\n", qPrintable(QApplication::platformName()), seconds,
              mode.c_str());
  std::printf("cpu %.2f s in %.2f s wall = %.1f %% of one core\n", window.cpu, window.wall,
              100 * window.cpu / window.wall);
  std::printf("frames painted %zu, interval mean %.2f ms, p50 %.2f, p99 %.2f, max %.2f ms\n",
              intervals.size(), intervals.empty() ? 0.0 : sum / intervals.size(), percentile(50),
              percentile(99), intervals.empty() ? 0.0 : intervals.back());
  if (noWait) {
    std::printf("window nowait: %.0f frames run = %.1f fps, %.1f a CPU second\n", window.frames,
                window.fps(), window.cpuFps());
    std::printf("headless --bench: %d runs of %llu frames = %.1f fps, %.1f a CPU second\n", turns,
                static_cast<unsigned long long>(chunkFrames), headless.fps(), headless.cpuFps());
    std::printf("window / headless = %.1f %% of the frames a second, %.1f %% a CPU second\n",
                100 * window.fps() / headless.fps(), 100 * window.cpuFps() / headless.cpuFps());
  }
  return 0;
}
