/*
 * Carries an instrument from one quote table to another and applies the drop to a block. DragText
 * and MakeMimeData build the dragged data, ReadMimeData and SplitDragText take it apart again, and
 * DropIntoBlock changes the block once the caller has turned the names into a key. A changed block
 * is renumbered before it is saved, so the stored positions agree with the order of its items.
 */
#include "views/report_drop.h"

#include <QByteArray>
#include <QMimeData>

#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace report_drop {

const char kMimeType[] = "application/x-vemo-instrument";

std::string DragText(std::string_view marketNameGbk, std::string_view codeGbk)
{
    std::string text(marketNameGbk);
    text += ',';
    text += codeGbk;
    return GbkCut(text, kMaxDragBytes);
}

QMimeData* MakeMimeData(const std::string& dragTextGbk)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), QByteArray(dragTextGbk.data(), qsizetype(dragTextGbk.size())));
    data->setText(GbkToQString(dragTextGbk));
    return data;
}

// The output is cleared first, but after a false result it may still hold the rejected text. The
// private type carries GBK bytes unchanged; plain text is converted to GBK.
bool ReadMimeData(const QMimeData* data, std::string& dragTextGbk)
{
    dragTextGbk.clear();
    if (!data)
        return false;
    const QString type = QString::fromLatin1(kMimeType);
    if (data->hasFormat(type)) {
        const QByteArray bytes = data->data(type);
        dragTextGbk.assign(bytes.constData(), size_t(bytes.size()));
    } else if (data->hasText()) {
        dragTextGbk = QStringToGbk(data->text());
    } else {
        return false;
    }
    // Cut at the first zero byte before the length test, so bytes after a terminator don't count
    // towards the 63.
    const size_t nul = dragTextGbk.find('\0');
    if (nul != std::string::npos)
        dragTextGbk.resize(nul);
    return dragTextGbk.size() <= kMaxDragBytes && dragTextGbk.find(',') != std::string::npos;
}

// "A,B,C" gives "A" and "B,C". The text must not view marketNameGbk, which is overwritten before
// the code is read.
bool SplitDragText(std::string_view text, std::string& marketNameGbk, std::string& codeGbk)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return false;
    marketNameGbk.assign(text.substr(0, comma));
    codeGbk.assign(text.substr(comma + 1));
    return true;
}

namespace {

void Renumber(TBlock& block)
{
    for (size_t i = 0; i < block.items.size(); ++i)
        block.items[i].position = uint16_t(i);
}

}  // namespace

DropResult DropIntoBlock(TBlockGroup& blocks, TBlock& block, const blocks::StockKey& key, int dropEntry)
{
    DropResult r;
    if (key.index == 0xFFFF || key.market == 255)
        return r;
    const int count = int(block.items.size());
    // An entry outside the block counts as -1, the end.
    const int d = dropEntry >= 0 && dropEntry < count ? dropEntry : -1;
    int existing = -1;
    for (int i = 0; i < count && existing < 0; ++i) {
        if (block.items[size_t(i)].market == key.market && block.items[size_t(i)].index == key.index)
            existing = i;
    }

    // A drop onto its own place still reports success and the entry, so the row can be selected,
    // but saves nothing.
    if (existing >= 0) {
        if (block.kind <= TBlockGroup::kKindPreset)
            return r;
        const int target = d < 0 ? count - 1 : d;
        r.result = 0;
        r.entry = target;
        if (existing == target)
            return r;
        const TBlockItem item = block.items[size_t(existing)];
        block.items.erase(block.items.begin() + existing);
        // The target holds for the final order in both directions: in A B C D, moving A to 2 gives
        // B C A D, and moving D to 1 gives A D B C.
        block.items.insert(block.items.begin() + target, item);
        Renumber(block);
        blocks.Save();
        r.changed = true;
        return r;
    }

    if (block.kind < TBlockGroup::kKindUser) {
        MessageBox(0, "不能向系统板块中添加品种。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return r;
    }
    if (count >= TBlockGroup::kMaxItems) {
        MessageBox(0, "自选品种数量太多，请加至其它自选板块。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return r;
    }
    const int at = d < 0 ? count : d;
    block.items.insert(block.items.begin() + at, TBlockItem{key.market, key.cls, key.index, 0});
    Renumber(block);
    blocks.Save();
    r.result = 0;
    r.entry = at;
    r.changed = true;
    return r;
}

}  // namespace report_drop
