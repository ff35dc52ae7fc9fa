#include "shell/commands/command_table.h"

#include <array>

namespace tarvo::shell {

namespace {

constexpr Row I = Row::Item;
constexpr Row S = Row::Separator;
constexpr Row P = Row::Popup;
constexpr Mark kNo = Mark::None;
constexpr Mark kCheck = Mark::Check;
constexpr Mark kOn = Mark::Checked;
constexpr bool kGrey = true;

// depth, kind, command, English, Japanese (null: as English), mark, grey
constexpr auto kMenu = std::to_array<MenuRow>({
    {0, P, 0, "&File", "ファイル(&F)"},
    {1, I, 40001, "&Open...\tCtrl+O", "ファイルを開く(&O)\tCtrl+O"},
    {1, S, 0, nullptr, nullptr},
    {1, P, 0, "&Load State", "ステートロード(&L)"},
    {2, I, 40046, "Slot #&1  empty\tF1", nullptr, kNo, kGrey},
    {2, I, 40047, "Slot #&2  empty\tF2", nullptr, kNo, kGrey},
    {2, I, 40048, "Slot #&3  empty\tF3", nullptr, kNo, kGrey},
    {2, I, 40049, "Slot #&4  empty\tF4", nullptr, kNo, kGrey},
    {2, I, 40050, "Slot #&5  empty\tF5", nullptr, kNo, kGrey},
    {2, I, 40051, "Slot #&6  empty\tF6", nullptr, kNo, kGrey},
    {2, I, 40052, "Slot #&7  empty\tF7", nullptr, kNo, kGrey},
    {2, I, 40053, "Slot #&8  empty\tF8", nullptr, kNo, kGrey},
    {2, I, 40054, "Slot #&9  empty\tF9", nullptr, kNo, kGrey},
    {2, S, 0, nullptr, nullptr},
    {2, I, 40015, "&Load from file...\tF10", "ファイルからロード\tF10", kNo, kGrey},
    {1, P, 0, "&Save State", "ステートセーブ(&S)"},
    {2, I, 40056, "Slot #&1  empty\tShift+F1", nullptr, kNo, kGrey},
    {2, I, 40057, "Slot #&2  empty\tShift+F2", nullptr, kNo, kGrey},
    {2, I, 40058, "Slot #&3  empty\tShift+F3", nullptr, kNo, kGrey},
    {2, I, 40059, "Slot #&4  empty\tShift+F4", nullptr, kNo, kGrey},
    {2, I, 40060, "Slot #&5  empty\tShift+F5", nullptr, kNo, kGrey},
    {2, I, 40061, "Slot #&6  empty\tShift+F6", nullptr, kNo, kGrey},
    {2, I, 40062, "Slot #&7  empty\tShift+F7", nullptr, kNo, kGrey},
    {2, I, 40063, "Slot #&8  empty\tShift+F8", nullptr, kNo, kGrey},
    {2, I, 40064, "Slot #&9  empty\tShift+F9", nullptr, kNo, kGrey},
    {2, S, 0, nullptr, nullptr},
    {2, I, 40016, "&Save to file...\tShift+F10", "ファイルへセーブ\tShift+F10", kNo, kGrey},
    {1, S, 0, nullptr, nullptr},
    {1, I, 40012, "&Pause\tCtrl+P", "ポーズ(&P)\tCtrl+P", kCheck},
    {1, I, 40013, "&Reset\tCtrl+R", "リセット(&R)\tCtrl+R"},
    {1, I, 40014, "S&top\tCtrl+T", "ストップ(&T)\tCtrl+T"},
    {1, S, 0, nullptr, nullptr},
    {1, I, 40035, "Scree&nshot\tF12", "スクリーンショット\tF12"},
    {1, S, 0, nullptr, nullptr},
    {1, P, 0, "Re&cent", "最近開いたファイル"},
    {2, I, 40036, "&1           ", nullptr, kNo, kGrey},
    {2, I, 40037, "&2", nullptr, kNo, kGrey},
    {2, I, 40038, "&3", nullptr, kNo, kGrey},
    {2, I, 40039, "&4", nullptr, kNo, kGrey},
    {2, I, 40040, "&5", nullptr, kNo, kGrey},
    {1, S, 0, nullptr, nullptr},
    {1, I, 40021, "E&xit", "終了(&X)"},

    {0, P, 0, "&Options", "オプション(&O)"},
    {1, P, 0, "&WonderSwan", "ワンダースワン本体(&W)"},
    {2, I, 40202, "&Color", "カラー(&C)", kCheck},
    {2, I, 40201, "&Mono", "モノクロ(&M)", kCheck},
    {2, S, 0, nullptr, nullptr},
    {2, I, 40205, "C&lassic machine", "クラシック(&L)", kCheck},
    {2, I, 40206, "&Hardware machine", "実機準拠(&H)", kCheck},
    {2, S, 0, nullptr, nullptr},
    {2, I, 40009, "&Default", nullptr, kCheck},
    {2, I, 40010, "&Amber", nullptr, kCheck},
    {2, I, 40011, "&Green", nullptr, kCheck},
    {1, P, 0, "&Video Size", "画面サイズ(&V)"},
    {2, I, 40002, "X&1", nullptr, kCheck},
    {2, I, 40003, "X&2", nullptr, kCheck},
    {2, I, 40004, "X&3", nullptr, kCheck},
    {2, I, 40005, "X&4", nullptr, kCheck},
    {2, S, 0, nullptr, nullptr},
    {2, I, 40031, "&FullScreen\tAlt+Enter", "フルスクリーン\tAlt+Enter", kCheck},
    {1, P, 0, "&Filter", "画面フィルター(&F)"},
    {2, I, 40101, "&Normal", nullptr, kCheck},
    {2, I, 40102, "Simple &2X", nullptr, kCheck},
    {2, S, 0, nullptr, nullptr},
    {2, I, 40103, "&ScanLines", nullptr, kCheck},
    {2, I, 40104, "&HalfScanLines", nullptr, kCheck},
    {2, I, 40105, "&TV Mode", nullptr, kCheck},
    {2, S, 0, nullptr, nullptr},
    {2, I, 40106, "Scale 2X", nullptr, kCheck},
    {2, I, 40107, "2xSaI", nullptr, kCheck},
    {2, I, 40108, "HQ2x", nullptr, kCheck},
    {1, I, 40029, "&LCD Segment On", "&LCDセグメント表示", kCheck},
    {1, P, 0, "La&yer", "表示レイヤー(&Y)"},
    {2, I, 40066, "&Background", nullptr, kOn},
    {2, I, 40067, "&Foreground", nullptr, kOn},
    {2, I, 40068, "&Sprite", nullptr, kOn},
    {1, P, 0, "&Sound", "サウンド(&S)"},
    {2, I, 40401, "Channel &1", nullptr, kOn},
    {2, I, 40402, "Channel &2", nullptr, kOn},
    {2, I, 40403, "Channel &3", nullptr, kOn},
    {2, I, 40404, "Channel &4", nullptr, kOn},
    {2, S, 0, nullptr, nullptr},
    {2, I, 40405, "&Voice", nullptr, kOn},
    {2, I, 40407, "&Sweep", nullptr, kOn},
    {2, I, 40406, "&Noise", nullptr, kOn},
    {2, I, 40408, "&Hyper Voice", nullptr, kOn},
    {2, S, 0, nullptr, nullptr},
    {2, I, 40302, "&DirectSound", nullptr, kCheck},
    {2, I, 40301, "&WaveOut", nullptr, kCheck},
    {2, S, 0, nullptr, nullptr},
    {2, P, 0, "Sampling &rate", nullptr},
    {3, I, 40075, "12,000Hz(&1)", nullptr, kOn},
    {3, I, 40076, "24,000Hz(&2)", nullptr, kOn},
    {3, I, 40077, "48,000Hz(&3)", nullptr, kOn},
    {2, P, 0, "&Buffer Size", nullptr},
    {3, I, 40078, "10ms(&1)", nullptr, kOn},
    {3, I, 40079, "20ms(&2)", nullptr, kOn},
    {3, I, 40080, "40ms(&3)", nullptr, kOn},
    {3, I, 40081, "80ms(&4)", nullptr, kOn},
    {3, I, 40082, "160ms(&5)", nullptr, kOn},
    {3, I, 40083, "320ms(&6)", nullptr, kOn},
    {2, P, 0, "Sound Volu&me", "音量(&M)"},
    {3, I, 40090, "Volume &Up", "上げる(&U)"},
    {3, I, 40091, "Volume &Down", "下げる(&D)"},
    {1, S, 0, nullptr, nullptr},
    {1, I, 40071, "Rec S&tart", "録音開始", kNo, kGrey},
    {1, I, 40072, "Rec St&op", "録音停止", kNo, kGrey},
    {1, P, 0, "&Configure", "入力設定(&C)"},
    {2, I, 40017, "&Keyboard...", "キーボード(&K)"},
    {2, I, 40018, "&Joypad...", "ジョイパッド(&J)"},
    {1, I, 40034, "&Directories...", "フォルダ設定(&D)"},
    {1, S, 0, nullptr, nullptr},
    {1, I, 40095, "&PNG Screen Shot", "&PNGでスクリーンショットを撮る", kCheck},
    {1, I, 40097, "Always on Top", "ウィンドウを常に一番上に表示", kCheck},
    {1, I, 40096, "Auto Pause", "フォーカスが離れると自動ポーズ", kCheck},
    {1, I, 40134, "Fast &Forward", "早送り(&F)", kCheck},  // its key is the key map's
    {1, P, 0, "Fast-Forward &Limit", "早送りの上限(&L)"},
    {2, I, 40130, "&2x", nullptr, kCheck},
    {2, I, 40131, "&4x", nullptr, kCheck},
    {2, I, 40132, "&8x", nullptr, kCheck},
    {2, I, 40133, "&Unlimited", "無制限(&U)", kCheck},

    {0, P, 0, "&SIO", nullptr},
    {1, I, 40070, "&XMODEM...", nullptr},
    {1, S, 0, nullptr, nullptr},
    {1, I, 40120, "Link: &Listen...", "リンク: 待ち受け(&L)..."},
    {1, I, 40121, "Link: &Connect...", "リンク: 接続(&C)..."},
    {1, I, 40122, "Link: &Disconnect", "リンク: 切断(&D)"},

    {0, P, 0, "&Cheat", "チート(&C)"},
    {1, I, 40112, "&Write Memory...", "メモリ書き込み(&W)"},
    {1, I, 40092, "&Map Viewer...", "メモリマップ(&M)"},

    {0, P, 0, "&Help", "ヘルプ(&H)"},
    {1, I, 40069, "&About Tarvo", "Tarvoについて"},
});

// Accelerators; 40088 and 40089 have no menu item, 40086 and 40087 neither item nor key.
constexpr auto kAccelerators = std::to_array<Accelerator>({
    {"Ctrl+O", 40001},   {"Ctrl+P", 40012},   {"Ctrl+R", 40013},     {"Ctrl+T", 40014},
    {"Ctrl+U", 40088},   {"Ctrl+I", 40089},   {"Ctrl+M", 40092},     {"F1", 40046},
    {"F2", 40047},       {"F3", 40048},       {"F4", 40049},         {"F5", 40050},
    {"F6", 40051},       {"F7", 40052},       {"F8", 40053},         {"F9", 40054},
    {"Shift+F1", 40056}, {"Shift+F2", 40057}, {"Shift+F3", 40058},   {"Shift+F4", 40059},
    {"Shift+F5", 40060}, {"Shift+F6", 40061}, {"Shift+F7", 40062},   {"Shift+F8", 40063},
    {"Shift+F9", 40064}, {"F10", 40015},      {"Shift+F10", 40016},  {"F12", 40035},
    {"PgUp", 40090},     {"PgDown", 40091},   {"Alt+Return", 40031},
});

constexpr auto kRadioGroups = std::to_array<RadioGroup>({
    {cmd::kMono, 2},
    {cmd::kMachineClassic, 2},
    {cmd::kSchemeDefault, 3},
    {cmd::kSize1, 4},
    {cmd::kFilterNormal, 8},
    {cmd::kRate12000, 3},
    {cmd::kBuffer10, 6},
    {cmd::kWaveOut, 2},
    {cmd::kFastLimit2, 4},
});

}  // namespace

std::span<const RadioGroup> RadioGroups() {
  return kRadioGroups;
}

std::span<const MenuRow> MenuTable() {
  return kMenu;
}

std::span<const Accelerator> AcceleratorTable() {
  return kAccelerators;
}

}  // namespace tarvo::shell
