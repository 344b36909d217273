// The options dialogs as a user sees them at the default font: no control covers another or a group
// box title, and no text is cut short.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include "core/util_data.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "shell/color_font_dlg.h"
#include "shell/program_folder.h"
#include "shell/quote_option_dlg.h"

namespace {

// Widgets with different parents become comparable once both are in the dialog's coordinates.
// mapTo needs dlg to be an ancestor of w.
QRect InDialog(const QWidget* w, const QWidget* dlg) { return QRect(w->mapTo(dlg, QPoint(0, 0)), w->size()); }

// Climbs the parent chain from w's parent, so a descendant at any depth counts but w is not inside
// itself.
bool Inside(const QWidget* w, const QWidget* ancestor)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// Text for the failure messages. Edits, lists and combo boxes have no fixed caption, so they go by
// their class name, such as QLineEdit.
QString Name(const QWidget* w)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return QString::fromLatin1(w->metaObject()->className());
}

// The visible controls of the dialog; the inner parts of lists and combo boxes are theirs.
std::vector<QWidget*> Controls(QWidget* dlg)
{
    std::vector<QWidget*> out;
    // The search is recursive, so controls nested in panels and group boxes are found too.
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        // Tests visibility relative to the dialog, so whatever sits on a hidden page or panel is
        // left out.
        if (!w->isVisibleTo(dlg))
            continue;
        // The climb starts at the parent: a combo box itself is kept, while the line edit inside
        // an editable one is dropped.
        bool part = false;
        for (QWidget* p = w->parentWidget(); p && p != dlg; p = p->parentWidget())
            part = part || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractScrollArea*>(p);
        if (part)
            continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QGroupBox*>(w))
            out.push_back(w);
    }
    return out;
}

// Asks the style where it draws the title, in the box's own coordinates. The option is filled by
// hand because QGroupBox keeps its own initStyleOption protected.
QRect TitleOf(const QGroupBox* box)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
}

void ExpectReadable(QWidget* dlg, const char* mode)
{
    SCOPED_TRACE(mode);
    // Geometry is final only after the dialog is shown and the pending layout and resize events
    // have run.
    dlg->show();
    QApplication::processEvents();
    const std::vector<QWidget*> controls = Controls(dlg);
    // With an empty list the loops below would pass without checking anything.
    ASSERT_FALSE(controls.empty());
    for (size_t i = 0; i < controls.size(); ++i) {
        QWidget* w = controls[i];
        const QRect r = InDialog(w, dlg);
        EXPECT_TRUE(dlg->rect().contains(r)) << Name(w).toStdString() << " leaves the dialog";
        // The size hint of buttons and labels follows from their text, so a smaller width means
        // clipped text. An edit or list may rightly be narrower than its hint.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) {
            EXPECT_GE(w->width(), w->sizeHint().width()) << Name(w).toStdString() << " is cut short";
        }
        for (size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* other = controls[j];
            // A check box lies within its group box by design, so nested pairs are no overlap.
            // Either of the two may come first in the list.
            if (Inside(other, w) || Inside(w, other))
                continue;
            EXPECT_FALSE(r.intersects(InDialog(other, dlg)))
                << Name(w).toStdString() << " overlaps " << Name(other).toStdString();
        }
        // Nested pairs were skipped above, so a control could still sit on the title of a box
        // around it; each enclosing group box is checked here.
        for (QWidget* p = w->parentWidget(); p && p != dlg; p = p->parentWidget()) {
            if (auto* box = qobject_cast<QGroupBox*>(p)) {
                const QRect title = TitleOf(box).translated(box->mapTo(dlg, QPoint(0, 0)));
                EXPECT_FALSE(r.intersects(title)) << Name(w).toStdString() << " covers " << Name(box).toStdString();
            }
        }
    }
    dlg->hide();
}

}  // namespace

// Each mode hides, shows or moves controls the way its name says, then the same readability check
// runs.
TEST(OptionDialogsLayout, QuoteOptionsReadableInEveryMode)
{
    // Qt needs an application object before the first widget, so this comes ahead of the dialogs.
    TestAppEnvironment::Get();
    TempFolder folder;
    const struct {
        const char* mode;
        std::function<void(TQuoteOptionDlg&)> set;
    } modes[] = {
        {"full mode, chart page", [](TQuoteOptionDlg&) {}},
        {"full mode, quote page", [](TQuoteOptionDlg& d) { d.XPListBox1->setCurrentRow(1); }},
        {"view mode with save as default",
         [](TQuoteOptionDlg& d) {
             d.XPListBox1->hide();
             d.XPCheckBox100->show();
         }},
        {"view mode, K-line group alone",
         [](TQuoteOptionDlg& d) {
             d.XPListBox1->hide();
             d.GroupBox2->hide();
             d.GroupBox3->hide();
             d.XPCheckBox100->show();
         }},
        {"quote table properties",
         [](TQuoteOptionDlg& d) {
             d.XPListBox1->hide();
             d.Panel1->hide();
             d.Panel2->show();
             d.Panel2->move(8, d.Panel2->y());
         }},
    };
    for (const auto& m : modes) {
        // A new dialog for each mode, so that controls hidden or moved by one do not carry over to
        // the next.
        TQuoteOptionDlg dlg(folder.Path() + "/", {}, 0);
        dlg.SetFuturesItems(true);
        m.set(dlg);
        ExpectReadable(&dlg, m.mode);
    }
}

TEST(OptionDialogsLayout, ColorsAndFontsReadable)
{
    TestAppEnvironment::Get();
    std::ifstream in("CFG/SETTING.INI", std::ios::binary);  // the shipped themes, from the build root
    const std::string shipped{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that can't be opened reads as an empty string, so a wrong working directory stops the
    // test here.
    ASSERT_FALSE(shipped.empty());
    ProgramFolder folder(shipped);
    // Declared before the dialog, so it is destroyed after it.
    auto settings = std::make_unique<TUtilData>();
    TColorFontDlg dlg(*settings, 0);
    ExpectReadable(&dlg, "colours and fonts");
}
