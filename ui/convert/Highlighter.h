/*
 * Keeps the rules and formats that highlightBlock applies to each block as Qt asks for it.
 */
#pragma once
// Syntax colouring of the node document editor: code rules (kind 0), XML rules
// (kind 1) or none.
#include <QRegExp>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

class Highlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    Highlighter(int kind, QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    // Holds its own copy of the format, so a format must be complete before its rule is appended.
    struct HighlightingRule
    {
        QRegExp pattern;
        QTextCharFormat format;
    };
    void initCodeRule();
    void initXMLRule();

    QVector<HighlightingRule> highlightingRules;
    // Comments can span blocks, which a single rule cannot match, so their start and end are kept
    // apart from the list.
    QRegExp commentStartExpression;
    QRegExp commentEndExpression;
    QTextCharFormat multiLineCommentFormat;
    QTextCharFormat keywordFormat;
    QTextCharFormat classFormat;
    QTextCharFormat singleLineCommentFormat;
    QTextCharFormat quotationFormat;
    QTextCharFormat functionFormat;
    QTextCharFormat tagFormat;
    QTextCharFormat attributeFormat;
    QTextCharFormat valueFormat;
};
