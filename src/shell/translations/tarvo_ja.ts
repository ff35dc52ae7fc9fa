<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>Tarvo</name>
    <message>
        <source>About Tarvo</source>
        <translation>Tarvoについて</translation>
    </message>
    <message>
        <source>An emulator of the WonderSwan and WonderSwan Color</source>
        <translation>ワンダースワン・ワンダースワンカラーのエミュレーター</translation>
    </message>
    <message>
        <source>Released under the %1 licence.</source>
        <translation>%1 ライセンスで公開されています。</translation>
    </message>
    <message>
        <source>Built with:</source>
        <translation>使用ライブラリ:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>フォルダの選択</translation>
    </message>
    <message>
        <source>Select Directories</source>
        <translation>フォルダ設定</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Cartridges:</source>
        <translation>ROM:</translation>
    </message>
    <message>
        <source>Rom...</source>
        <translation>ROM...</translation>
    </message>
    <message>
        <source>Battery saves:</source>
        <translation>バッテリーセーブ:</translation>
    </message>
    <message>
        <source>Sram...</source>
        <translation>SRAM...</translation>
    </message>
    <message>
        <source>Save states:</source>
        <translation>ステートセーブ:</translation>
    </message>
    <message>
        <source>StateSave...</source>
        <translation>ステート...</translation>
    </message>
    <message>
        <source>Screenshots:</source>
        <translation>スクリーンショット:</translation>
    </message>
    <message>
        <source>ScreenShot...</source>
        <translation>スクリーンショット...</translation>
    </message>
    <message>
        <source>Sound recordings:</source>
        <translation>録音:</translation>
    </message>
    <message>
        <source>Wav...</source>
        <translation>WAV...</translation>
    </message>
    <message>
        <source>Wonderswan(*.ws,*.wsc,*.zip) (*.ws *.wsc *.zip)</source>
        <translation>ワンダースワン(*.ws,*.wsc,*.zip) (*.ws *.wsc *.zip)</translation>
    </message>
    <message>
        <source>Wonderswan mono(*.ws) (*.ws)</source>
        <translation>ワンダースワン モノクロ(*.ws) (*.ws)</translation>
    </message>
    <message>
        <source>Wonderswan color(*.wsc) (*.wsc)</source>
        <translation>ワンダースワン カラー(*.wsc) (*.wsc)</translation>
    </message>
    <message>
        <source>Wonderswan zip(*.zip) (*.zip)</source>
        <translation>ワンダースワン zip(*.zip) (*.zip)</translation>
    </message>
    <message>
        <source>All files(*.*) (*)</source>
        <translation>すべてのファイル(*.*) (*)</translation>
    </message>
    <message>
        <source>Configure Controls</source>
        <translation>入力設定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Fast Forward</source>
        <translation>早送り</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>初期設定に戻す</translation>
    </message>
    <message>
        <source>No game controller is connected. Plug one in to assign its controls here.</source>
        <translation>ゲームコントローラーが接続されていません。接続すると、ここでボタンを割り当てられます。</translation>
    </message>
    <message>
        <source>Map viewer</source>
        <translation>メモリマップ</translation>
    </message>
    <message>
        <source>Run/Pause</source>
        <translation>実行/ポーズ</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Write to RAM</source>
        <translation>メモリ書き込み</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>結果</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>書き込む</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>RAM Address</source>
        <translation>RAMアドレス</translation>
    </message>
    <message>
        <source>New Value</source>
        <translation>新しい値</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>All file(*.*) (*)</source>
        <translation>すべてのファイル(*.*) (*)</translation>
    </message>
    <message>
        <source>Link: Listen</source>
        <translation>リンク: 待ち受け</translation>
    </message>
    <message>
        <source>TCP port ([address:]port):</source>
        <translation>TCP ポート ([アドレス:]ポート):</translation>
    </message>
    <message>
        <source>Not a port: </source>
        <translation>ポートではありません: </translation>
    </message>
    <message>
        <source>Link cannot listen</source>
        <translation>リンクを待ち受けできません</translation>
    </message>
    <message>
        <source>Link: Connect</source>
        <translation>リンク: 接続</translation>
    </message>
    <message>
        <source>Host and port (host:port):</source>
        <translation>ホストとポート (ホスト:ポート):</translation>
    </message>
    <message>
        <source>Not host:port: </source>
        <translation>ホスト:ポートではありません: </translation>
    </message>
    <message>
        <source>Link cannot connect</source>
        <translation>リンクを接続できません</translation>
    </message>
    <message>
        <source>Link: not linked</source>
        <translation>リンク: 接続していません</translation>
    </message>
    <message>
        <source>; the link partner was not rewound</source>
        <translation>。リンク相手は巻き戻っていません</translation>
    </message>
    <message>
        <source>XMODEM for WonderWitch</source>
        <translation>XMODEM (WonderWitch)</translation>
    </message>
    <message>
        <source>Send File</source>
        <translation>ファイルを送信</translation>
    </message>
    <message>
        <source>Receive File</source>
        <translation>ファイルを受信</translation>
    </message>
    <message>
        <source>XMODEM: %1 cannot be opened (%2)</source>
        <translation>XMODEM: %1 を開けません (%2)</translation>
    </message>
    <message>
        <source>XMODEM: %1 cannot be created (%2)</source>
        <translation>XMODEM: %1 を作成できません (%2)</translation>
    </message>
    <message>
        <source>XMODEM: %1 received, %2 bytes</source>
        <translation>XMODEM: %1 を受信しました (%2 バイト)</translation>
    </message>
    <message>
        <source>XMODEM: %1 damaged in block %2, not written</source>
        <translation>XMODEM: %1 のブロック %2 が壊れています。書き込みませんでした</translation>
    </message>
    <message>
        <source>XMODEM: %1 cannot be written (%2)</source>
        <translation>XMODEM: %1 を書き込めません (%2)</translation>
    </message>
    <message>
        <source>XMODEM: %1 sent, %2 bytes</source>
        <translation>XMODEM: %1 を送信しました (%2 バイト)</translation>
    </message>
    <message>
        <source>Main volume = %1</source>
        <translation>音量 = %1</translation>
    </message>
    <message>
        <source>Loaded state %1</source>
        <translation>ステート %1 をロードしました</translation>
    </message>
    <message>
        <source>State could not be loaded</source>
        <translation>ステートをロードできませんでした</translation>
    </message>
    <message>
        <source>Saved state %1</source>
        <translation>ステート %1 をセーブしました</translation>
    </message>
    <message>
        <source>State could not be saved</source>
        <translation>ステートをセーブできませんでした</translation>
    </message>
    <message>
        <source>Loaded state</source>
        <translation>ステートをロードしました</translation>
    </message>
    <message>
        <source>Saved state</source>
        <translation>ステートをセーブしました</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>ポーズ</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>ストップ</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>Open a cartridge with Ctrl+O,
or drop its file on this window.</source>
        <translation>Ctrl+O でカートリッジを開くか、
ファイルをこのウィンドウにドロップしてください。</translation>
    </message>
    <message>
        <source>DDraw error</source>
        <translation>表示エラー</translation>
    </message>
    <message>
        <source>WsSound</source>
        <translation>サウンドエラー</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Screenshot could not be written: </source>
        <translation>スクリーンショットを書き込めませんでした: </translation>
    </message>
    <message>
        <source>Slot #</source>
        <translation>スロット #</translation>
    </message>
    <message>
        <source>  empty</source>
        <translation>  空き</translation>
    </message>
    <message>
        <source>Skip rate</source>
        <translation>スキップ</translation>
    </message>
    <message>
        <source>Cannot write </source>
        <translation>書き込めません: </translation>
    </message>
    <message>
        <source>Could not create the WAV file </source>
        <translation>WAVファイルを作成できませんでした: </translation>
    </message>
    <message>
        <source>Could not write the WAV file </source>
        <translation>WAVファイルを書き込めませんでした: </translation>
    </message>
    <message>
        <source>WAV recording stopped at the 4 GiB limit of the format: </source>
        <translation>WAV形式の上限 4 GiB に達したため録音を止めました: </translation>
    </message>
    <message>
        <source>Screenshot </source>
        <translation>スクリーンショット </translation>
    </message>
    <message>
        <source>Rom cannot be loaded</source>
        <translation>ROMを読み込めません</translation>
    </message>
    <message>
        <source>The path is longer than 1,023 characters</source>
        <translation>パスが1,023文字を超えています</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>ファイルが見つかりません</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>読み込む権限がありません</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>The file cannot be read</source>
        <translation>ファイルを読み込めません</translation>
    </message>
    <message>
        <source>Too small for a cartridge (less than 64 KB)</source>
        <translation>カートリッジとしては小さすぎます (64 KB 未満)</translation>
    </message>
    <message>
        <source>Too large for a cartridge (more than 64 MB)</source>
        <translation>カートリッジとしては大きすぎます (64 MB 超)</translation>
    </message>
    <message>
        <source>No cartridge (.ws or .wsc) in the zip</source>
        <translation>zip の中にカートリッジ (.ws か .wsc) がありません</translation>
    </message>
    <message>
        <source>Damaged zip</source>
        <translation>zip が壊れています</translation>
    </message>
    <message>
        <source>Sound play error</source>
        <translation>サウンド再生エラー</translation>
    </message>
    <message>
        <source>Sound stop error</source>
        <translation>サウンド停止エラー</translation>
    </message>
    <message>
        <source>Could not create direct sounnd object</source>
        <translation>サウンドデバイスを開けませんでした</translation>
    </message>
    <message>
        <source>Could not create sound buffers</source>
        <translation>サウンドバッファを作成できませんでした</translation>
    </message>
    <message>
        <source>CreateSurface FAILED</source>
        <translation>画面バッファを作成できませんでした</translation>
    </message>
    <message>
        <source>No Backbuffer</source>
        <translation>バックバッファがありません</translation>
    </message>
    <message>
        <source>No Segmentbuffer</source>
        <translation>セグメントバッファがありません</translation>
    </message>
    <message>
        <source>No game is loaded: open its cartridge first.</source>
        <translation>ゲームが読み込まれていません。先にカートリッジを開いてください。</translation>
    </message>
    <message>
        <source>Classic machine from the next reset or cartridge load</source>
        <translation>次のリセットかカートリッジ読み込みからクラシック</translation>
    </message>
    <message>
        <source>Hardware machine from the next reset or cartridge load</source>
        <translation>次のリセットかカートリッジ読み込みから実機準拠</translation>
    </message>
</context>
</TS>
