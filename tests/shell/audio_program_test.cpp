// The sound output in the running program on SDL's dummy driver: the device the settings name
// opens at start-up, plays while the game runs, stops for pause and state slots and starts again
// with the next emulation step, is closed while no game runs, follows the Sound menu, and leaves
// its counts in the log.
#include <gtest/gtest.h>

#include <SDL.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "shell/audio/audio_cursor_device.h"
#include "shell/audio/audio_queue_device.h"
#include "shell/commands/command_table.h"
#include "shell/window/commands.h"
#include "shell_fixture.h"
#include "sound/output.h"

namespace tarvo::shell {
namespace {

class AudioProgram : public test::ProgramTest {
 protected:
  void Start(const std::string& settings) {
    start({test::DemoCartridge()}, settings);
    InstallMenus(window(), Language::English);
    SetMenuMarks(window());
    runFrames(5);
  }
  SDL_AudioDeviceID Id() {
    sound::AudioDevice* device = console().output.device.get();
    if (auto* queue = dynamic_cast<QueueDevice*>(device)) return queue->id();
    if (auto* cursor = dynamic_cast<CursorDevice*>(device)) return cursor->id();
    return 0;
  }
  bool Playing() {
    return console().output.playing && Id() != 0 &&
           SDL_GetAudioDeviceStatus(Id()) == SDL_AUDIO_PLAYING;
  }
};

TEST_F(AudioProgram, AnOpenMenuHoldsPlaybackAndTheNextStepStartsItAgain) {
  Start("[SOUND]\nSOUND_DEVICE=1\nSOUND_BPS=24000\nSOUND_BUFFER_SIZE=40\n");
  window().show();
  window().startLoop();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Playing(); }));
  // A menu open: the loop is held, and the cursor-style device must not replay its blocks.
  QMenu& file = *window().menuBar()->actions().first()->menu();
  file.popup(window().mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  EXPECT_TRUE(QTest::qWaitFor([this] { return !Playing(); }));
  // Left open past the loop's next look, it lets the device go.
  EXPECT_TRUE(QTest::qWaitFor([this] { return Id() == 0; }));
  file.hide();
  EXPECT_TRUE(QTest::qWaitFor([this] { return Playing(); }));
}

TEST_F(AudioProgram, PauseAndStateSlotsStopPlaybackUntilTheNextStep) {
  Start("[SOUND]\nSOUND_DEVICE=1\nSOUND_BPS=24000\nSOUND_BUFFER_SIZE=40\n");
  ASSERT_NE(console().output.device, nullptr);
  EXPECT_EQ(console().output.device->Style(), sound::DeviceStyle::kCursor);
  EXPECT_EQ(sound::BlockBytes(console()), 24000 * 4 * 40 / 1000);
  EXPECT_TRUE(Playing());

  RunCommand(window(), cmd::kPause);
  EXPECT_FALSE(Playing());
  runFrames(3);  // paused: no step starts it
  EXPECT_FALSE(Playing());
  RunCommand(window(), cmd::kPause);
  runFrames(1);
  EXPECT_TRUE(Playing());

  RunCommand(window(), cmd::kSaveSlot1);
  EXPECT_FALSE(Playing());
  runFrames(1);
  EXPECT_TRUE(Playing());
  RunCommand(window(), cmd::kLoadSlot1);
  EXPECT_FALSE(Playing());
  runFrames(1);
  EXPECT_TRUE(Playing());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AudioProgram, WhileNoGameRunsTheSdlDeviceIsClosedAndTheNextGameStepOpensIt) {
  start({});
  stepAt(now_);
  // Opened at start-up, so a missing device is said at once, then let go: SDL's thread of an open
  // device wakes a hundred times a second even while it plays nothing.
  ASSERT_NE(console().output.device, nullptr);
  EXPECT_EQ(Id(), 0u);
  OpenCartridge(window(), test::DemoCartridge());
  runFrames(2);
  ASSERT_TRUE(Playing());
  for (const int command : {cmd::kPause, cmd::kStop}) {
    SCOPED_TRACE(command);
    const SDL_AudioDeviceID open = Id();
    RunCommand(window(), command);
    runFrames(1);
    EXPECT_EQ(Id(), 0u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(open), SDL_AUDIO_STOPPED);  // no such device any more
    if (command == cmd::kPause) {
      RunCommand(window(), cmd::kPause);
      runFrames(1);
      EXPECT_TRUE(Playing());
    }
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AudioProgram, TheSoundMenuReopensTheDevice) {
  Start({});
  ASSERT_NE(console().output.device, nullptr);
  EXPECT_EQ(console().output.device->Style(), sound::DeviceStyle::kQueue);
  RunCommand(window(), cmd::kDirectSound);
  ASSERT_NE(console().output.device, nullptr);
  EXPECT_EQ(console().output.device->Style(), sound::DeviceStyle::kCursor);
  EXPECT_FALSE(Playing());  // reopened: not playing until the next step
  runFrames(1);
  EXPECT_TRUE(Playing());
  RunCommand(window(), cmd::kRate12000);
  RunCommand(window(), cmd::kBuffer10 + 3);  // 80 ms
  EXPECT_EQ(sound::BlockLength(console()), 12000 * 2 * 80 / 1000);
  runFrames(1);
  EXPECT_TRUE(Playing());
  RunCommand(window(), cmd::kWaveOut);
  runFrames(1);
  EXPECT_EQ(console().output.device->Style(), sound::DeviceStyle::kQueue);
  EXPECT_TRUE(Playing());

  program_->shutDown();
  program_.reset();
  const std::string log = test::ReadText(folder_.path() / "Tarvo.log");
  EXPECT_NE(log.find("sound: WaveOut "), std::string::npos) << log;
  EXPECT_NE(log.find("sound: DirectSound "), std::string::npos) << log;
}

TEST_F(AudioProgram, ADeviceThatDoesNotOpenIsShownUnderWsSoundAndTheGameRunsOn) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::string kept = old ? old : "";
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Start("[SOUND]\nSOUND_DEVICE=1\n");
  ::setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
  EXPECT_EQ(boxes_, (std::vector<std::pair<QString, QString>>{
                        {"WsSound", "Could not create direct sounnd object"}}));
  EXPECT_EQ(console().output.device, nullptr);
  const std::uint32_t frameTick = console().ports[0xAA];
  runFrames(10);
  EXPECT_EQ(static_cast<std::uint8_t>(console().ports[0xAA] - frameTick), 10);
}

}  // namespace
}  // namespace tarvo::shell
