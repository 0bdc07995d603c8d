/*
 * Builds the message catalogue list. defaultMessages turns the built-in UTF-8 table into CP932
 * entries. parseMessages lays messages.txt lines over such a list: a number already present gets
 * the new text, and a new number is appended up to messageCatalogueMaxCount. printMessages writes
 * a list back as "NUMBER = text" lines, escaping the bytes the reader would otherwise lose or
 * misread. The usual order is defaultMessages first, then parseMessages on the title's file.
 */
#include "tools/message_catalogue.h"

#include <cstdio>

#include "formats/script_file_layout.h"
#include "formats/sjis.h"
#include "platform/textconv.h"
#include "tools/script_lexer.h"
#include "tools/source_text.h"

namespace {

// One row of the built-in table: a message number and its UTF-8 format text, which is converted to
// CP932 only when defaultMessages runs.
struct DefaultText {
    int32_t number;
    const char8_t* text;
};

// Texts of the messages the engine raises. The fifteen numbers whose texts are
// built into the engine are not listed: the engine would not use them.
constexpr DefaultText defaultTexts[] = {
    {100030, u8"[%s]は画像として読み込めない形式です。"},
    {100070, u8"[%s]はBMPファイルではありません。"},
    {100080, u8"[%s]のBMPヘッダーが不正です。"},
    {100090, u8"[%s]は対応していないBMP形式です。"},
    {100091, u8"[%s]の画像サイズが大きすぎます。\n（幅・高さとも8192ピクセルまで）"},
    {100092, u8"[%s]は上下反転形式のBMPのため読み込めません。"},
    {100200, u8"PNGを読み込む準備ができませんでした。"},
    {100210, u8"JPEGを展開できませんでした。"},
    {100215, u8"GIFを展開できませんでした。"},
    {100220, u8"[%s]はPSDファイルのため読み込めません。"},
    {100230, u8"グループ[%s]が存在しません。"},
    {100240, u8"[%s]コマンド：新しく作る項目には表示順の指定が必要です。"},
    {100242, u8"パス[%s]に空白は使えません。"},
    {100243, u8"幅と高さは両方とも指定してください。"},
    {100260, u8"[%s]コマンド：[%s]は存在しません。\n新しく作るには表示文字列の指定が必要です。"},
    {100310, u8"マスクレイヤーの大きさが対象のレイヤーと一致しません。"},
    {101000, u8"[%s]コマンドの引数[%s]の値 %d が範囲外です。\n（%d ～ %d）"},
    {101010, u8"[%s]コマンドの引数[%s]の値 %d が小さすぎます。\n（%d 以上）"},
    {101020, u8"[%s]コマンドの引数[%s]の値 %d が不正です。\n（-1 または 0 ～ 16777215）"},
    {101030, u8"[%s]コマンドの引数[%s]の値 %d が不正です。\n（0 ～ 16777215）"},
    {101100, u8"配列の要素数が多すぎます。\n（%d 個まで）"},
    {101110, u8"配列の要素数が不正です。"},
    {101140, u8"変数の型が合いません。"},
    {101150, u8"このシステム変数には代入できません。"},
    {101210, u8"[%s]コマンドの引数[%s]の値 %d が大きすぎます。\n（%d 以下）"},
    {101220, u8"[%s]コマンドの引数[%s]の値 %d が負の数です。"},
    {101230, u8"レイヤー[%s]が存在しません。"},
    {101240, u8"フォント番号 %d が範囲外です。\n（フォント数 %d）"},
    {101250, u8"[%s]が見つかりません。"},
    {101280, u8"レイヤーセットには画像を読み込めません。"},
    {101281, u8"入れ替えでは範囲を指定できません。"},
    {101282, u8"回転では範囲を指定できません。"},
    {101283, u8"モザイクでは範囲を指定できません。"},
    {101284, u8"シャッフルでは範囲を指定できません。"},
    {101291, u8"描画先[%s]はレイヤーセットです。"},
    {101292, u8"[%s]コマンド：グループにはファイルを指定できません。"},
    {101293, u8"[%s]コマンド：[%s]はグループです。"},
    {101295, u8"色を調べる座標が指定されていません。"},
    {101296, u8"[%s]：コピー先が指定されていません。"},
    {101297, u8"入れ替え先が指定されていません。"},
    {101298, u8"[%s]：貼り付け先が指定されていません。"},
    {101300, u8"[%s]に対応する[%s]がありません。"},
    {101310, u8"ウィンドウの指定が不正です。"},
    {101320, u8"サブウィンドウを作るにはキャプションが必要です。"},
    {101330, u8"メインウィンドウは隠せません。"},
    {101400, u8"[%s]コマンド：タスク[%s]が存在しません。"},
    {101420, u8"[%s]コマンド：タスクSYSTEMは終了できません。"},
    {101450, u8"[%s]コマンド：空の文字列について調べることはできません。"},
    {101510, u8"動画ファイルが指定されていません。"},
    {101520, u8"動画を再生できませんでした。"},
    {101600, u8"[%s]の入れ子が深すぎます。\n[%s]は %d 段未満にしてください。"},
    {102000, u8"メッセージが長すぎます。"},
    {102030, u8"メッセージに入れる値が長すぎます。"},
    {102040, u8"フォントを作成できませんでした。"},
    {102100, u8"[%s]コマンド：[%s]\nファイル[%s]を開けませんでした。"},
    {102110, u8"指定した番号のデータは保存されていません。"},
    {102130, u8"[%s]コマンド：[%s]はスクリプト一覧にありません。"},
    {102150, u8"セーブファイル名に \\ は使えません。"},
    {102160, u8"セーブファイル名が長すぎます。\n（32文字まで）"},
    {102170, u8"[%s]コマンド：[%s]\nデータ番号 %d は作成済みで、まだ書き込まれていません。"},
    {105000, u8"コンパイル済みファイルの形式が一致しません。\nスクリプトをコンパイルし直してください。"},
    {105210, u8"フルスクリーンに切り替えられませんでした。"},
    {107010, u8"配列の添字が範囲外です。"},
    {107020, u8"配列の添字の数が合いません。"},
    {108010, u8"存在しない変数が使われました。"},
    {108030, u8"セーブファイルの形式が不正です。"},
    {108040, u8"セーブファイルのバージョンが一致しません。"},
    {108050, u8"画像のデータを変数に読み込もうとしました。"},
    {108070, u8"変数のデータが大きすぎます。"},
    {108080, u8"変数の次元数が一致しません。"},
    {108090, u8"変数の配列の大きさが一致しません。"},
    {108100, u8"変数のデータをレイヤーに読み込もうとしました。"},
    {108110, u8"画像データの形式が不正です。"},
    {108120, u8"ループの外でループの終わりが実行されました。"},
    {108180, u8"ラベル[%s]が存在しません。"},
    {108200, u8"変数の型が合わないため処理できません。"},
    {108210, u8"数値に変換できない文字列です。"},
    {108220, u8"文字列の変数ではありません。"},
    {108230, u8"参照先の変数の型が一致しません。"},
    {110010, u8"サウンドデバイスの協調レベルを設定できませんでした。"},
    {110200, u8"サウンドの命令が多すぎて処理しきれません。"},
    {120010, u8"部分文字列の開始位置が文字列の外です。"},
    {120020, u8"部分文字列が文字列の終わりを越えています。"},
    {120110, u8"削除する位置が文字列の外です。"},
    {120120, u8"削除する範囲が文字列の終わりを越えています。"},
    {160010, u8"文字列と数値を混ぜて計算することはできません。"},
    {900000, u8"[内部エラー]\n\nタスクの状態を表す文字列が不正です。"},
    {900020, u8"[内部エラー]\n\nパスが指定されていません。"},
    {900030, u8"[内部エラー]\n\n式に不明なコードがあります。"},
    {900050, u8"[内部エラー]\n\n定義されていないコマンドが実行されました。"},
    {900070, u8"[内部エラー]\n\n変数番号が変数表の範囲外です。"},
    {901000, u8"[内部エラー]\n\nタイトルの文字列が長すぎます。"},
    {901020, u8"[内部エラー]\n\n設定ファイルの値が範囲外です。"},
    {901030, u8"[内部エラー]\n\nスクリプト一覧の番号が不正です。"},
};

}  // namespace

std::vector<CatalogueMessage> defaultMessages()
{
    std::vector<CatalogueMessage> out;
    for (const DefaultText& d : defaultTexts) {
        CatalogueMessage m;
        m.number = d.number;
        // Rows are converted in table order, so the list comes out in the table's ascending number
        // order.
        utf8ToSjis(reinterpret_cast<const char*>(d.text), m.text);
        out.push_back(std::move(m));
    }
    return out;
}

void parseMessages(std::string_view text, std::string_view file, std::vector<CatalogueMessage>& messages, Diagnostics& diag)
{
    forEachSettingLine(text, file, diag, [&](const SettingLine& l) {
        // With no '=', eq is npos and substr(0, npos) takes the whole line, so numberText is still
        // computed; the npos case is rejected just below.
        size_t eq = l.text.find('=');
        std::string_view numberText = trimBlanks(l.text.substr(0, eq));
        int64_t number = 0;
        // Nine digits at most keep the value below 1,000,000,000, so it fits int32_t when cast
        // later; a sign, an inner blank or ten digits such as "1000300000" fail this check.
        bool numeric = !numberText.empty() && numberText.size() <= 9;
        for (char c : numberText)
            numeric = numeric && c >= '0' && c <= '9';
        if (eq == std::string_view::npos || !numeric) {
            diag.error(file, l.pos, "expected NUMBER = text");
            return;
        }
        // Digits accumulate left to right: "100030" gives 1, 10, 100, 1000, 10003, 100030.
        for (char c : numberText)
            number = number * 10 + (c - '0');
        std::string_view value = trimBlanks(l.text.substr(eq + 1));
        // Offset of the trimmed value within the raw line, so decodeEscapes reads exactly the
        // value's raw bytes; l.text must view the same bytes as l.raw for this subtraction to give
        // an offset.
        size_t valueOffset = size_t(value.data() - l.raw.data());
        std::string bytes;
        // A bad escape has already been reported by decodeEscapes; the line is dropped and the
        // list is left as it was.
        if (!decodeEscapes(l.raw, valueOffset, valueOffset + value.size(), l.pos.line, file, diag, bytes))
            return;
        // The limit applies to the decoded CP932 bytes, not to the source line, so an escape such
        // as \n counts as one byte.
        if (bytes.size() > 1000) {
            diag.error(file, l.pos, "a message text holds at most 1000 bytes (the engine's report buffer is 1024)");
            return;
        }
        bool replaced = false;
        // A number already present, whether a default or from an earlier line, keeps its position
        // and takes the new text; a later duplicate in the same file wins.
        for (CatalogueMessage& m : messages) {
            if (m.number == int32_t(number)) {
                m.text = bytes;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // The cap applies only to new numbers, so replacing a text still works once the list
            // is full.
            if (messages.size() >= messageCatalogueMaxCount) {
                diag.error(file, l.pos, "the catalogue holds at most 256 messages");
                return;
            }
            messages.push_back({int32_t(number), bytes});
        }
    });
}

std::string printMessages(const std::vector<CatalogueMessage>& messages)
{
    std::string out;
    for (const CatalogueMessage& m : messages) {
        out += std::to_string(m.number) + " = ";
        const std::string& t = m.text;
        size_t i = 0;
        size_t run = 0;  // start of the characters not yet written
        while (i < t.size()) {
            uint8_t c = uint8_t(t[i]);
            // Stepping by whole characters keeps the trail byte of a double-byte character out of
            // the checks below; in CP932 that byte can equal '\' (0x5C) and must not be escaped.
            size_t n = sjisCharLength(t.data(), i, t.size());
            // A space counts as an edge when it is the first byte or the last character, the
            // places where the trim in parseMessages would strip it.
            bool edge = i == 0 || i + n == t.size();
            if (n == 1 && (c < 0x20 || c == 0x7F || c == '\\' || (c == ' ' && edge))) {
                // The plain bytes gathered since the last escape are written before the escape, so
                // the output keeps the text's order.
                appendCp932Run(out, std::string_view(t).substr(run, i - run));
                if (c == '\\') out += "\\\\";
                else if (c == '\n') out += "\\n";
                else if (c == '\t') out += "\\t";
                else {
                    char hex[8];
                    // Other control bytes and DEL become two upper-case hex digits, e.g. byte 0x1B
                    // is written as \x1B.
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                }
                // The escaped byte is consumed, and the next plain run starts right after it.
                run = ++i;
                continue;
            }
            i += n;
        }
        // Writes the run after the last escape; for a text with no escapes, this is the whole
        // text.
        appendCp932Run(out, std::string_view(t).substr(run, i - run));
        out += '\n';
    }
    return out;
}
