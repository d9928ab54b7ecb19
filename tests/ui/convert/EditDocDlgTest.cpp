/*
 * Drives a text-editing dialog and a syntax highlighter directly and reads back what they hold.
 * The dialog cases go through its static indentation helper, its setter and getter, and the editor
 * child found by object name. The highlighter cases attach a Highlighter to a QTextDocument, set
 * the text, run rehighlight() and then read the formats out of the block layouts with formatAt, so
 * that order has to be kept.
 */
#include "EditDocDlg.h"
#include "Highlighter.h"
#include "TestSupport.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

// The expected texts fit a width taken from the first non-empty line after the opening one. With 4
// spaces there, a later line of 8 keeps 4. If that line is not indented, nothing is removed, even
// from deeper lines. In the fourth case the width is 2, so the line with a single space is left
// alone. Tabs do not count as indentation.
TEST(EditDocDlg, RemovesTheIndentationOfTheFirstIndentedLine)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"first\n    second\n        third", "first\nsecond\n    third"},
        {"no line feed", "no line feed"},
        {"first\nsecond\n    third", "first\nsecond\n    third"},
        {"first\n\n  a\n b\n  c", "first\n\na\n b\nc"},
        {"first\n\tx\n\ty", "first\n\tx\n\ty"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EditDocDlg::removeIndentation(c.in), QString(c.out)) << c.in;
    }
    EditDocDlg dialog(0);
    // The two spaces are gone after the round trip, so the dialog applies the stripping itself and
    // callers need not.
    dialog.setEditorString("a\n  b");
    EXPECT_EQ(dialog.getEditorString(), "a\nb");
}

TEST(EditDocDlg, ClosingTheWindowAccepts)
{
    EditDocDlg dialog(0);
    dialog.show();
    // A plain QDialog turns a close into a reject. Its initial result is also Rejected, so
    // Accepted can only come from the dialog's own handling of the close.
    dialog.close();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(EditDocDlg, TheFormFitsTheScreenWithAFixedPitchEditor)
{
    EditDocDlg dialog(1);
    dialog.setEditorString("<layer name=\"x\">\n    <url>a.tif</url>\n</layer>");
    const QSize frame = quorvia_test::showAndPicture(dialog, "EditDocDlg");
    EXPECT_LE(frame.width(), 1600);
    EXPECT_LE(frame.height(), 1000);
    auto* editor = dialog.findChild<QTextEdit*>("editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_GE(editor->width(), 600);
    EXPECT_GE(editor->height(), 500);
    EXPECT_EQ(editor->font().family(), "Courier");
    EXPECT_EQ(editor->font().pointSize(), 10);
    // QFont reports the requested attributes here, not those of the font the system finds, so
    // these checks do not need Courier to be installed.
    EXPECT_TRUE(editor->font().fixedPitch());
}

namespace {

// The format the highlighter gave the character at pos of block b.
QTextCharFormat formatAt(QTextDocument& doc, int b, int pos)
{
    const QTextBlock block = doc.findBlockByNumber(b);
    // QSyntaxHighlighter keeps its formats in the block layout and not in the document's character
    // formats, so a text cursor would not see them. Ranges are half-open: start 12 with length 3
    // covers 12, 13 and 14.
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        if (pos >= r.start && pos < r.start + r.length) {
            return r.format;
        }
    }
    // An uncoloured character gives a default format, whose foreground matches none of the colours
    // expected below.
    return QTextCharFormat();
}

} // namespace

TEST(Highlighter, CodeRules)
{
    QTextDocument doc;
    Highlighter* hdoc = new Highlighter(0, &doc);
    doc.setPlainText("QString s = \"x\"; // note\nprintf(a);\nint v;");
    // Applies the rules at once, as no event loop runs here to deliver a pending pass.
    hdoc->rehighlight();
    EXPECT_EQ(formatAt(doc, 0, 0).foreground().color(), QColor(Qt::darkMagenta));
    EXPECT_EQ(formatAt(doc, 0, 0).fontWeight(), QFont::Bold);
    // Position 12 is the opening quote of the string, and position 20 the n of the trailing
    // comment.
    EXPECT_EQ(formatAt(doc, 0, 12).foreground().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(formatAt(doc, 0, 20).foreground().color(), QColor(Qt::darkGreen));
    EXPECT_TRUE(formatAt(doc, 1, 0).fontItalic());
    EXPECT_EQ(formatAt(doc, 1, 0).foreground().color(), QColor(5, 116, 230));
    EXPECT_NE(formatAt(doc, 1, 3).foreground().color(), QColor(214, 172, 0)); // "int" inside printf
    EXPECT_EQ(formatAt(doc, 2, 0).foreground().color(), QColor(214, 172, 0));
}

TEST(Highlighter, MultiLineCommentsAndTheEmptyBlock)
{
    QTextDocument doc;
    Highlighter* hdoc = new Highlighter(0, &doc);
    doc.setPlainText("/* a\nb\nc */ x\n/* d\n\nint e");
    hdoc->rehighlight();
    // Blocks 0 to 2 are one comment. The middle line has no marker of its own, so its colour must
    // come from the state carried over from the block before.
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(formatAt(doc, b, 0).foreground().color(), QColor(Qt::darkGreen)) << b;
    }
    // The empty line keeps no state, so the comment ends there.
    EXPECT_EQ(formatAt(doc, 5, 0).foreground().color(), QColor(214, 172, 0));
}

TEST(Highlighter, XmlRulesAndNoRules)
{
    QTextDocument doc;
    Highlighter* hdoc = new Highlighter(1, &doc);
    doc.setPlainText("<layer name=\"x\">");
    hdoc->rehighlight();
    EXPECT_EQ(formatAt(doc, 0, 0).foreground().color(), QColor(Qt::darkBlue));
    // Position 7 starts the attribute name, 12 is the opening quote of its value and 15 the
    // closing bracket.
    EXPECT_EQ(formatAt(doc, 0, 7).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(doc, 0, 12).foreground().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(formatAt(doc, 0, 15).foreground().color(), QColor(Qt::darkBlue));

    QTextDocument plain;
    // A mode without rules must leave the text unformatted, even for words that the code rules
    // colour.
    Highlighter* hplain = new Highlighter(7, &plain);
    plain.setPlainText("int QString");
    hplain->rehighlight();
    EXPECT_TRUE(plain.firstBlock().layout()->formats().isEmpty());
}
