/*
 * Colours a document one block at a time from regular expression rules built once in the
 * constructor. The init methods fill the rule list and the two comment expressions; highlightBlock
 * then applies the rules in list order, so a later rule overrides an earlier one where they
 * overlap. Multi-line comments come last and carry over to the next block through the block state,
 * where 1 means the comment is still open.
 */
#include "Highlighter.h"

// The document becomes the parent and deletes the highlighter. With any other kind both the rule
// list and the comment expressions stay empty.
Highlighter::Highlighter(int kind, QTextDocument* document) : QSyntaxHighlighter(document)
{
    if (kind == 0) {
        initCodeRule();
    } else if (kind == 1) {
        initXMLRule();
    }
}

void Highlighter::initCodeRule()
{
    keywordFormat.setForeground(QColor(214, 172, 0));
    keywordFormat.setFontWeight(75);
    static const char* const keywords[] = {
        "char",    "class",     "const",    "double",   "enum",      "explicit", "friend", "inline",    "int",
        "long",    "namespace", "operator", "private",  "protected", "public",   "short",  "signals",   "signed",
        "slots",   "static",    "struct",   "template", "typedef",   "typename", "union",  "unsigned",  "virtual",
        "void",    "volatile",  "vec2",     "vec3",     "vec4",      "uvec2",    "uvec3",  "uvec4",     "float",
        "return",  "if",        "uint",     "bool",     "sampler",   "varying",  "inout",  "attribute", "highp",
        "mediump", "precision", "mat2",     "mat3",     "mat4",      "for",      "while",  "break",     "uniform",
        "version", "pragma",    "in",       "out",      "function",  "else",     "var",    "switch",    "do",
        "with",    "try"};
    for (const char* keyword : keywords) {
        highlightingRules.append(
            {QRegExp(QStringLiteral("\\b") + QLatin1String(keyword) + QStringLiteral("\\b")), keywordFormat});
    }
    classFormat.setFontWeight(QFont::Bold);
    classFormat.setForeground(Qt::darkMagenta);
    highlightingRules.append({QRegExp(QStringLiteral("\\bQ[A-Za-z]+\\b")), classFormat});
    singleLineCommentFormat.setForeground(Qt::darkGreen);
    highlightingRules.append({QRegExp(QStringLiteral("//[^\n]*")), singleLineCommentFormat});
    quotationFormat.setForeground(Qt::darkGreen);
    highlightingRules.append({QRegExp(QStringLiteral("\".*\"")), quotationFormat});
    functionFormat.setFontItalic(true);
    functionFormat.setForeground(QColor(5, 116, 230));
    // The lookahead leaves the bracket uncoloured. This rule comes after the keywords, so the "if"
    // of "if(x)" takes the function format.
    highlightingRules.append({QRegExp(QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()")), functionFormat});
    multiLineCommentFormat.setForeground(Qt::darkGreen);
    commentStartExpression = QRegExp(QStringLiteral("/\\*"));
    commentEndExpression = QRegExp(QStringLiteral("\\*/"));
}

void Highlighter::initXMLRule()
{
    tagFormat.setForeground(Qt::darkBlue);
    tagFormat.setFontWeight(QFont::Bold);
    highlightingRules.append(
        {QRegExp(QStringLiteral("(<[a-zA-Z0-9_:]+\\b|<\\?[a-zA-Z0-9_:]+\\b|\\?>|>|/>|</[a-zA-Z0-9_:]+>)")), tagFormat});
    attributeFormat.setForeground(Qt::red);
    highlightingRules.append({QRegExp(QStringLiteral("[a-zA-Z0-9_:]+=")), attributeFormat});
    // Values must follow attributes: in b="c=d" the attribute rule also matches c=, and this rule
    // paints the whole quoted part over it.
    valueFormat.setForeground(Qt::darkGreen);
    highlightingRules.append({QRegExp(QStringLiteral("(\"[^\"]*\"|'[^']*')")), valueFormat});
    multiLineCommentFormat.setForeground(Qt::darkGreen);
    multiLineCommentFormat.setFontItalic(true);
    commentStartExpression = QRegExp(QStringLiteral("<!--"));
    commentEndExpression = QRegExp(QStringLiteral("-->"));
}

void Highlighter::highlightBlock(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    for (HighlightingRule& rule : highlightingRules) {
        int index = rule.pattern.indexIn(text);
        while (index >= 0) {
            // matchedLength refers to the latest indexIn on the same expression, so it is read
            // before the next search.
            const int length = rule.pattern.matchedLength();
            setFormat(index, length, rule.format);
            // Moves on by at least one character, so a rule that matched an empty string could not
            // loop forever.
            index = rule.pattern.indexIn(text, index + qMax(length, 1));
        }
    }
    setCurrentBlockState(0);
    // An empty expression matches everywhere with length 0, and the loop below would never
    // advance.
    if (commentStartExpression.isEmpty()) {
        return;
    }
    int start = previousBlockState() == 1 ? 0 : commentStartExpression.indexIn(text);
    while (start >= 0) {
        const int end = commentEndExpression.indexIn(text, start);
        int length;
        if (end == -1) {
            setCurrentBlockState(1);
            length = text.length() - start;
        } else {
            length = end - start + commentEndExpression.matchedLength();
        }
        setFormat(start, length, multiLineCommentFormat);
        start = commentStartExpression.indexIn(text, start + length);
    }
}
