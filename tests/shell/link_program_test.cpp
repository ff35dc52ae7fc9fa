// SIO > Link in the desktop program against tarvo-headless over the loopback address: the two
// consoles play the demo's two-player mode in lock-step, the status line says the link, a state
// loaded while linked says the partner was not rewound, and Disconnect leaves the partner alone.
#include <gtest/gtest.h>

#include <QDialog>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/console.h"
#include "headless/headless_support.h"
#include "shell/commands/command_table.h"
#include "shell/shell_fixture.h"
#include "shell/window/commands.h"
#include "shell/window/link_commands.h"

namespace tarvo::shell::test {
namespace {

class LinkProgramTest : public ProgramTest {
 protected:
  // Steps until `frames` linked frames have run (bounded), waiting for the partner's bytes
  // when a step could run none.
  void runLinked(std::uint64_t frames) {
    for (int step = 0; step < 20000 && window().session().link().net.framesRun < frames; ++step) {
      const std::uint64_t before = window().session().link().net.framesRun;
      runFrames(1);
      if (window().session().link().net.framesRun == before &&
          window().session().link().net.peer.socket.valid()) {
        link::WaitReadable(window().session().link().net.peer.socket, 10);
      }
    }
  }
  // The port a partner listening in another thread writes to `portFile`; empty if none came.
  static std::string PortWritten(const std::string& portFile) {
    std::string port;
    for (int tries = 0; tries < 300 && port.empty(); ++tries) {
      std::ifstream(portFile) >> port;
      if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return port;
  }
  // SIO > Link: Connect to the partner on `port` (the box first offers the default address),
  // stepping until the link is up (bounded).
  void connectTo(const std::string& port) {
    SetLinkAsker(window(), [port](const QString&, const QString&, const QString& initial) {
      EXPECT_EQ(initial, "127.0.0.1:8600");
      return std::optional<QString>(QString::fromStdString("127.0.0.1:" + port));
    });
    RunCommand(window(), cmd::kLinkConnect);
    for (int step = 0; step < 200 && window().session().link().phase == link::LinkPhase::kHandshake;
         ++step) {
      runFrames(1);
      link::WaitReadable(window().session().link().net.peer.socket, 10);
    }
  }
};

TEST_F(LinkProgramTest, TheWindowPlaysTheDemosTwoShipsAgainstAHeadlessRun) {
  start({DemoCartridge()});
  runFrames(2);
  const std::string portFile = (folder_.path() / "port").string();
  headless::test::RunOutput partner;
  std::thread program([&] {
    partner = headless::test::RunRunnerAs(
        "-partner", {"--frames", "400", "--clock", "2026-01-01T00:00:00", "--link-listen",
                     "127.0.0.1:0", "--link-port-file", portFile, "--press", "10-10:YLEFT,YRIGHT",
                     "--press", "20-60:XDOWN", "--dump-ram", "E00:5C", DemoCartridge()});
  });
  const std::string port = PortWritten(portFile);
  ASSERT_FALSE(port.empty());
  connectTo(port);
  ASSERT_EQ(window().session().link().phase, link::LinkPhase::kLinked);
  runLinked(150);
  ASSERT_EQ(window().session().link().net.framesRun, 150u);

  // The partner's ship where the partner flew it: down for 41 frames from the start.
  const auto& ram = window().session().machine().memory.internalRam;
  EXPECT_EQ(ram[0x0E5B], 40);
  EXPECT_EQ(ram[0x0E5A], 80 + 41);
  EXPECT_EQ(ram[0x0E03], 40);  // our own ship, not moved
  runFrames(80);               // a second of the clock: the rate line with the link's state
  EXPECT_TRUE(window().statusBar()->currentMessage().contains("Link: linked"))
      << window().statusBar()->currentMessage().toStdString();

  RunCommand(window(), cmd::kSaveSlot1);
  RunCommand(window(), cmd::kLoadSlot1);
  EXPECT_EQ(window().statusBar()->currentMessage(),
            "Loaded state 1; the link partner was not rewound");
  EXPECT_EQ(window().session().link().phase, link::LinkPhase::kLinked);

  RunCommand(window(), cmd::kLinkDisconnect);
  EXPECT_EQ(window().session().link().phase, link::LinkPhase::kOff);
  program.join();
  EXPECT_EQ(partner.status, 0) << partner.err;
  EXPECT_NE(partner.err.find("Link: linked to a partner playing \"tarvo-demo\""), std::string::npos)
      << partner.err;
  EXPECT_NE(partner.err.find("(the partner closed the link); the console runs on alone"),
            std::string::npos)
      << partner.err;
  const std::vector<std::uint8_t> seen = headless::test::DumpBytes(partner.out);
  ASSERT_EQ(seen.size(), 0x5Cu);
  EXPECT_EQ(seen[0x5B], 40);  // the window's ship, as the cable brought it
  EXPECT_EQ(seen[0x5A], 80);
  runFrames(5);  // alone again, the window runs on
}

TEST_F(LinkProgramTest, TheWindowListensAndAHeadlessRunConnects) {
  start({DemoCartridge()});
  runFrames(2);
  SetLinkAsker(window(), [](const QString&, const QString&, const QString& initial) {
    EXPECT_EQ(initial, "8600");
    return std::optional<QString>("127.0.0.1:0");  // a free port, for the test
  });
  RunCommand(window(), cmd::kLinkListen);
  ASSERT_EQ(window().session().link().phase, link::LinkPhase::kListening);
  const std::string port = std::to_string(link::ListeningPort(window().session().link()));
  EXPECT_EQ(window().statusBar()->currentMessage().toStdString(),
            "Link: listening on 127.0.0.1:" + port);
  runFrames(3);  // alone while nobody has come

  headless::test::RunOutput partner;
  std::thread program([&] {
    partner = headless::test::RunRunnerAs(
        "-partner",
        {"--frames", "60", "--clock", "2026-01-01T00:00:00", "--link-connect", "127.0.0.1:" + port,
         "--press", "10-10:YLEFT,YRIGHT", "--press", "20-30:XRIGHT", DemoCartridge()});
  });
  for (int step = 0; step < 500 && window().session().link().phase != link::LinkPhase::kLinked;
       ++step) {
    runFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(window().session().link().phase, link::LinkPhase::kLinked);
  runLinked(60);
  const auto& ram = window().session().machine().memory.internalRam;
  EXPECT_EQ(ram[0x0E5B], 40 + 11);  // the partner flew right for 11 frames
  EXPECT_EQ(ram[0x0E5A], 80);
  // The partner's run ends after its 60th frame: the window runs its 61st with it, then the link
  // drops and the window runs on alone.
  for (int step = 0; step < 500 && window().session().link().phase == link::LinkPhase::kLinked;
       ++step) {
    runFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(window().session().link().phase, link::LinkPhase::kDropped);
  EXPECT_TRUE(window().statusBar()->currentMessage().contains("Link: dropped before frame 62"))
      << window().statusBar()->currentMessage().toStdString();
  program.join();
  EXPECT_EQ(partner.status, 0) << partner.err;
  EXPECT_NE(partner.err.find("Link: 60 frames linked"), std::string::npos) << partner.err;
  runFrames(3);
}

// A modal dialog holds the loop, not the link: the partner, which drops a link silent for 2 s,
// hears from the window all the while a dialog stays open for 3 s.
TEST_F(LinkProgramTest, AModalDialogKeepsTheLinkAlive) {
  start({DemoCartridge()}, "[CONFIG]\nAUTO_PAUSE=0\n");  // the dialog takes the focus
  runFrames(2);
  const std::string portFile = (folder_.path() / "port").string();
  headless::test::RunOutput partner;
  std::thread program([&] {
    partner = headless::test::RunRunnerAs(
        "-partner", {"--frames", "60", "--link-listen", "127.0.0.1:0", "--link-port-file", portFile,
                     "--link-timeout", "2", DemoCartridge()});
  });
  const std::string port = PortWritten(portFile);
  ASSERT_FALSE(port.empty());
  connectTo(port);
  ASSERT_EQ(window().session().link().phase, link::LinkPhase::kLinked);
  runLinked(20);

  window().startLoop();  // the program's own loop, which the dialog holds
  QDialog dialog(&window());
  QTimer::singleShot(3000, &dialog, &QDialog::accept);
  dialog.exec();
  runLinked(60);
  EXPECT_GE(window().session().link().net.framesRun, 60u);
  program.join();
  EXPECT_EQ(partner.status, 0) << partner.err;
  EXPECT_NE(partner.err.find("Link: 60 frames linked"), std::string::npos) << partner.err;
}

}  // namespace
}  // namespace tarvo::shell::test
