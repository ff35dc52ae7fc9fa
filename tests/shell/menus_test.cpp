// The menu bar as the program builds it, read back from the widgets against the menu of the
// program's documentation: every item with its number, text, mark and grey state, in both
// languages, and the accelerator keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionMenuItem>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "shell/commands/command_table.h"
#include "shell/window/menus.h"

namespace tarvo::shell {
namespace {

// One line per menu line: the menu path, then "separator" or the number and the text.
void Walk(const QList<QAction*>& actions, const std::string& path, std::vector<std::string>& out) {
  for (QAction* action : actions) {
    if (action->isSeparator()) {
      out.push_back(path + " | separator");
    } else if (QMenu* menu = action->menu()) {
      Walk(menu->actions(),
           path.empty() ? menu->title().toStdString() : path + " > " + menu->title().toStdString(),
           out);
    } else {
      out.push_back(path + " | " + std::to_string(action->data().toInt()) + " \"" +
                    action->text().toStdString() + "\"");
    }
  }
}

std::vector<std::string> Lines(Language language) {
  QWidget owner;
  QMenuBar bar;
  BuildMenuBar(bar, owner, language);
  std::vector<std::string> lines;
  for (QAction* top : bar.actions()) Walk(top->menu()->actions(), top->text().toStdString(), lines);
  return lines;
}

// The documented menu bar, one line per item.
const std::vector<std::string> kEnglish = {
    "&File | 40001 \"&Open...\tCtrl+O\"",
    "&File | separator",
    "&File > &Load State | 40046 \"Slot #&1  empty\tF1\"",
    "&File > &Load State | 40047 \"Slot #&2  empty\tF2\"",
    "&File > &Load State | 40048 \"Slot #&3  empty\tF3\"",
    "&File > &Load State | 40049 \"Slot #&4  empty\tF4\"",
    "&File > &Load State | 40050 \"Slot #&5  empty\tF5\"",
    "&File > &Load State | 40051 \"Slot #&6  empty\tF6\"",
    "&File > &Load State | 40052 \"Slot #&7  empty\tF7\"",
    "&File > &Load State | 40053 \"Slot #&8  empty\tF8\"",
    "&File > &Load State | 40054 \"Slot #&9  empty\tF9\"",
    "&File > &Load State | separator",
    "&File > &Load State | 40015 \"&Load from file...\tF10\"",
    "&File > &Save State | 40056 \"Slot #&1  empty\tShift+F1\"",
    "&File > &Save State | 40057 \"Slot #&2  empty\tShift+F2\"",
    "&File > &Save State | 40058 \"Slot #&3  empty\tShift+F3\"",
    "&File > &Save State | 40059 \"Slot #&4  empty\tShift+F4\"",
    "&File > &Save State | 40060 \"Slot #&5  empty\tShift+F5\"",
    "&File > &Save State | 40061 \"Slot #&6  empty\tShift+F6\"",
    "&File > &Save State | 40062 \"Slot #&7  empty\tShift+F7\"",
    "&File > &Save State | 40063 \"Slot #&8  empty\tShift+F8\"",
    "&File > &Save State | 40064 \"Slot #&9  empty\tShift+F9\"",
    "&File > &Save State | separator",
    "&File > &Save State | 40016 \"&Save to file...\tShift+F10\"",
    "&File | separator",
    "&File | 40012 \"&Pause\tCtrl+P\"",
    "&File | 40013 \"&Reset\tCtrl+R\"",
    "&File | 40014 \"S&top\tCtrl+T\"",
    "&File | separator",
    "&File | 40035 \"Scree&nshot\tF12\"",
    "&File | separator",
    "&File > Re&cent | 40036 \"&1           \"",
    "&File > Re&cent | 40037 \"&2\"",
    "&File > Re&cent | 40038 \"&3\"",
    "&File > Re&cent | 40039 \"&4\"",
    "&File > Re&cent | 40040 \"&5\"",
    "&File | separator",
    "&File | 40021 \"E&xit\"",
    "&Options > &WonderSwan | 40202 \"&Color\"",
    "&Options > &WonderSwan | 40201 \"&Mono\"",
    "&Options > &WonderSwan | separator",
    "&Options > &WonderSwan | 40205 \"C&lassic machine\"",
    "&Options > &WonderSwan | 40206 \"&Hardware machine\"",
    "&Options > &WonderSwan | separator",
    "&Options > &WonderSwan | 40009 \"&Default\"",
    "&Options > &WonderSwan | 40010 \"&Amber\"",
    "&Options > &WonderSwan | 40011 \"&Green\"",
    "&Options > &Video Size | 40002 \"X&1\"",
    "&Options > &Video Size | 40003 \"X&2\"",
    "&Options > &Video Size | 40004 \"X&3\"",
    "&Options > &Video Size | 40005 \"X&4\"",
    "&Options > &Video Size | separator",
    "&Options > &Video Size | 40031 \"&FullScreen\tAlt+Enter\"",
    "&Options > &Filter | 40101 \"&Normal\"",
    "&Options > &Filter | 40102 \"Simple &2X\"",
    "&Options > &Filter | separator",
    "&Options > &Filter | 40103 \"&ScanLines\"",
    "&Options > &Filter | 40104 \"&HalfScanLines\"",
    "&Options > &Filter | 40105 \"&TV Mode\"",
    "&Options > &Filter | separator",
    "&Options > &Filter | 40106 \"Scale 2X\"",
    "&Options > &Filter | 40107 \"2xSaI\"",
    "&Options > &Filter | 40108 \"HQ2x\"",
    "&Options | 40029 \"&LCD Segment On\"",
    "&Options > La&yer | 40066 \"&Background\"",
    "&Options > La&yer | 40067 \"&Foreground\"",
    "&Options > La&yer | 40068 \"&Sprite\"",
    "&Options > &Sound | 40401 \"Channel &1\"",
    "&Options > &Sound | 40402 \"Channel &2\"",
    "&Options > &Sound | 40403 \"Channel &3\"",
    "&Options > &Sound | 40404 \"Channel &4\"",
    "&Options > &Sound | separator",
    "&Options > &Sound | 40405 \"&Voice\"",
    "&Options > &Sound | 40407 \"&Sweep\"",
    "&Options > &Sound | 40406 \"&Noise\"",
    "&Options > &Sound | 40408 \"&Hyper Voice\"",
    "&Options > &Sound | separator",
    "&Options > &Sound | 40302 \"&DirectSound\"",
    "&Options > &Sound | 40301 \"&WaveOut\"",
    "&Options > &Sound | separator",
    "&Options > &Sound > Sampling &rate | 40075 \"12,000Hz(&1)\"",
    "&Options > &Sound > Sampling &rate | 40076 \"24,000Hz(&2)\"",
    "&Options > &Sound > Sampling &rate | 40077 \"48,000Hz(&3)\"",
    "&Options > &Sound > &Buffer Size | 40078 \"10ms(&1)\"",
    "&Options > &Sound > &Buffer Size | 40079 \"20ms(&2)\"",
    "&Options > &Sound > &Buffer Size | 40080 \"40ms(&3)\"",
    "&Options > &Sound > &Buffer Size | 40081 \"80ms(&4)\"",
    "&Options > &Sound > &Buffer Size | 40082 \"160ms(&5)\"",
    "&Options > &Sound > &Buffer Size | 40083 \"320ms(&6)\"",
    "&Options > &Sound > Sound Volu&me | 40090 \"Volume &Up\"",
    "&Options > &Sound > Sound Volu&me | 40091 \"Volume &Down\"",
    "&Options | separator",
    "&Options | 40071 \"Rec S&tart\"",
    "&Options | 40072 \"Rec St&op\"",
    "&Options > &Configure | 40017 \"&Keyboard...\"",
    "&Options > &Configure | 40018 \"&Joypad...\"",
    "&Options | 40034 \"&Directories...\"",
    "&Options | separator",
    "&Options | 40095 \"&PNG Screen Shot\"",
    "&Options | 40097 \"Always on Top\"",
    "&Options | 40096 \"Auto Pause\"",
    "&Options | 40134 \"Fast &Forward\"",
    "&Options > Fast-Forward &Limit | 40130 \"&2x\"",
    "&Options > Fast-Forward &Limit | 40131 \"&4x\"",
    "&Options > Fast-Forward &Limit | 40132 \"&8x\"",
    "&Options > Fast-Forward &Limit | 40133 \"&Unlimited\"",
    "&SIO | 40070 \"&XMODEM...\"",
    "&SIO | separator",
    "&SIO | 40120 \"Link: &Listen...\"",
    "&SIO | 40121 \"Link: &Connect...\"",
    "&SIO | 40122 \"Link: &Disconnect\"",
    "&Cheat | 40112 \"&Write Memory...\"",
    "&Cheat | 40092 \"&Map Viewer...\"",
    "&Help | 40069 \"&About Tarvo\"",
};

TEST(Menus, EveryItemWithItsNumberAndTextInOrder) {
  EXPECT_EQ(Lines(Language::English), kEnglish);
}

TEST(Menus, JapaneseCopyHasTheSameItemsWithTheJapaneseTexts) {
  // The second copy's texts; every other item keeps its English text.
  const std::map<std::string, std::string> japanese = {
      {"&File", "ファイル(&F)"},
      {"40001", "ファイルを開く(&O)\tCtrl+O"},
      {"&Load State", "ステートロード(&L)"},
      {"40015", "ファイルからロード\tF10"},
      {"&Save State", "ステートセーブ(&S)"},
      {"40016", "ファイルへセーブ\tShift+F10"},
      {"40012", "ポーズ(&P)\tCtrl+P"},
      {"40013", "リセット(&R)\tCtrl+R"},
      {"40014", "ストップ(&T)\tCtrl+T"},
      {"40035", "スクリーンショット\tF12"},
      {"Re&cent", "最近開いたファイル"},
      {"40021", "終了(&X)"},
      {"&Options", "オプション(&O)"},
      {"&WonderSwan", "ワンダースワン本体(&W)"},
      {"40202", "カラー(&C)"},
      {"40201", "モノクロ(&M)"},
      {"40205", "クラシック(&L)"},
      {"40206", "実機準拠(&H)"},
      {"&Video Size", "画面サイズ(&V)"},
      {"40031", "フルスクリーン\tAlt+Enter"},
      {"&Filter", "画面フィルター(&F)"},
      {"40029", "&LCDセグメント表示"},
      {"La&yer", "表示レイヤー(&Y)"},
      {"&Sound", "サウンド(&S)"},
      {"Sound Volu&me", "音量(&M)"},
      {"40090", "上げる(&U)"},
      {"40091", "下げる(&D)"},
      {"40071", "録音開始"},
      {"40072", "録音停止"},
      {"&Configure", "入力設定(&C)"},
      {"40017", "キーボード(&K)"},
      {"40018", "ジョイパッド(&J)"},
      {"40034", "フォルダ設定(&D)"},
      {"40095", "&PNGでスクリーンショットを撮る"},
      {"40097", "ウィンドウを常に一番上に表示"},
      {"40096", "フォーカスが離れると自動ポーズ"},
      {"40134", "早送り(&F)"},
      {"Fast-Forward &Limit", "早送りの上限(&L)"},
      {"40133", "無制限(&U)"},
      {"40120", "リンク: 待ち受け(&L)..."},
      {"40121", "リンク: 接続(&C)..."},
      {"40122", "リンク: 切断(&D)"},
      {"&Cheat", "チート(&C)"},
      {"40112", "メモリ書き込み(&W)"},
      {"40092", "メモリマップ(&M)"},
      {"&Help", "ヘルプ(&H)"},
      {"40069", "Tarvoについて"},
  };
  auto translate = [&](const std::string& key, const std::string& english) {
    const auto found = japanese.find(key);
    return found == japanese.end() ? english : found->second;
  };
  std::vector<std::string> expected;
  for (const std::string& line : kEnglish) {
    const std::size_t bar = line.find(" | ");
    std::string path;
    std::string rest = line.substr(bar);
    std::size_t start = 0;
    const std::string menus = line.substr(0, bar);
    while (true) {
      const std::size_t next = menus.find(" > ", start);
      const std::string name = menus.substr(start, next == std::string::npos ? next : next - start);
      path += (path.empty() ? "" : " > ") + translate(name, name);
      if (next == std::string::npos) break;
      start = next + 3;
    }
    if (rest != " | separator") {
      const std::string number = rest.substr(3, 5);
      const std::string text = rest.substr(10, rest.size() - 11);
      rest = " | " + number + " \"" + translate(number, text) + "\"";
    }
    expected.push_back(path + rest);
  }
  EXPECT_EQ(Lines(Language::Japanese), expected);
}

TEST(Menus, InitialMarksAndGreyStates) {
  QWidget owner;
  QMenuBar bar;
  const std::map<int, QAction*> actions = BuildMenuBar(bar, owner, Language::English);
  auto in = [](int command, int first, int last) { return command >= first && command <= last; };
  for (const auto& [command, action] : actions) {
    SCOPED_TRACE(command);
    const bool grey = in(command, 40046, 40054) || in(command, 40056, 40064) || command == 40015 ||
                      command == 40016 || in(command, 40036, 40040) || command == 40071 ||
                      command == 40072;
    const bool checked = in(command, 40066, 40068) || in(command, 40401, 40408) ||
                         in(command, 40075, 40077) || in(command, 40078, 40083);
    EXPECT_EQ(action->isEnabled(), !grey);
    EXPECT_EQ(action->isChecked(), checked);
  }
}

TEST(Menus, AcceleratorTable) {
  QWidget owner;
  QMenuBar bar;
  const std::map<int, QAction*> actions = BuildMenuBar(bar, owner, Language::English);
  const std::vector<std::pair<QKeySequence, int>> keys = {
      {Qt::CTRL | Qt::Key_O, 40001},     {Qt::CTRL | Qt::Key_P, 40012},
      {Qt::CTRL | Qt::Key_R, 40013},     {Qt::CTRL | Qt::Key_T, 40014},
      {Qt::CTRL | Qt::Key_U, 40088},     {Qt::CTRL | Qt::Key_I, 40089},
      {Qt::CTRL | Qt::Key_M, 40092},     {Qt::Key_F10, 40015},
      {Qt::SHIFT | Qt::Key_F10, 40016},  {Qt::Key_F12, 40035},
      {Qt::Key_PageUp, 40090},           {Qt::Key_PageDown, 40091},
      {Qt::ALT | Qt::Key_Return, 40031},
  };
  std::vector<std::pair<QKeySequence, int>> all = keys;
  for (int n = 0; n < 9; ++n) {
    all.push_back({QKeySequence(Qt::Key_F1 + n), 40046 + n});
    all.push_back({QKeySequence(Qt::SHIFT | (Qt::Key_F1 + n)), 40056 + n});
  }
  int shortcuts = 0;
  for (const auto& [command, action] : actions)
    shortcuts += static_cast<int>(action->shortcuts().size());
  // Alt+Enter also answers on the keypad's Enter.
  EXPECT_EQ(shortcuts, static_cast<int>(all.size()) + 1);
  for (const auto& [key, command] : all) {
    SCOPED_TRACE(key.toString().toStdString());
    ASSERT_TRUE(actions.count(command));
    EXPECT_TRUE(actions.at(command)->shortcuts().contains(key));
  }
  // Skip rate up and down are keys only; the quarter turns have neither a key nor an item.
  for (int command : {40088, 40089}) {
    EXPECT_TRUE(actions.at(command)->associatedObjects().contains(&owner));
    EXPECT_EQ(actions.at(command)->associatedObjects().size(), 1);
  }
  EXPECT_FALSE(actions.count(40086));
  EXPECT_FALSE(actions.count(40087));
}

// What a menu line shows: its stored text, never a key text of Qt's own beside it ("&Map
// Viewer..." answers Ctrl+M but, as stored, names no key).
TEST(Menus, ItemsShowTheirStoredTextOnly) {
  struct Peek : QMenu {
    static QString Shown(const QMenu& menu, QAction* action) {
      QStyleOptionMenuItem option;
      (menu.*(&Peek::initStyleOption))(&option, action);
      return option.text;
    }
  };
  QWidget owner;
  auto* bar = new QMenuBar(&owner);
  BuildMenuBar(*bar, owner, Language::English);
  owner.show();
  int checked = 0;
  for (QAction* top : bar->actions()) {
    bar->setActiveAction(top);  // opened from the bar, as a user opens it
    QApplication::processEvents();
    for (QAction* item : top->menu()->actions()) {
      if (item->isSeparator() || item->menu()) continue;
      EXPECT_EQ(Peek::Shown(*top->menu(), item).toStdString(), item->text().toStdString());
      ++checked;
    }
  }
  EXPECT_GT(checked, 15);
}

TEST(Menus, JapaneseWhenTheInterfaceLanguageIsJapanese) {
  EXPECT_EQ(LanguageOf({"ja-JP", "en-US"}), Language::Japanese);
  EXPECT_EQ(LanguageOf({"ja"}), Language::Japanese);
  EXPECT_EQ(LanguageOf({"en-US", "ja-JP"}), Language::English);
  EXPECT_EQ(LanguageOf({"de-DE"}), Language::English);
  EXPECT_EQ(LanguageOf({}), Language::English);
}

}  // namespace
}  // namespace tarvo::shell
