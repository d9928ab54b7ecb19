/*
 * Keeps a text for each property together with a pattern, an echo mode and a read-only flag, all
 * in one record of m_values. The getters read a default record for an unknown property, while
 * setValue and setRegExp leave such a property alone. valueText returns the stored text as it is;
 * displayText applies the echo mode first.
 */
#include "qtpropertymanager.h"

#include "QtPropertyField.h"

#include <QApplication>
#include <QStyle>

QtStringPropertyManager::~QtStringPropertyManager()
{
    clear();
}

QRegularExpression QtStringPropertyManager::regExp(const QtProperty* property) const
{
    return m_values.value(property).regExp;
}

QLineEdit::EchoMode QtStringPropertyManager::echoMode(const QtProperty* property) const
{
    return static_cast<QLineEdit::EchoMode>(m_values.value(property).echoMode);
}

bool QtStringPropertyManager::isReadOnly(const QtProperty* property) const
{
    return m_values.value(property).readOnly;
}

void QtStringPropertyManager::setValue(QtProperty* property, const QString& val)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->value == val) {
        return;
    }
    const QRegularExpression& re = it->regExp;
    // An invalid or empty pattern puts no limit on the text.
    if (re.isValid() && !re.pattern().isEmpty()) {
        // The pattern has to cover the whole text: with [0-9]+ the text 12a is refused, though a
        // plain match would find 12 in it. The options are handed on, or a case-insensitive
        // pattern would turn case-sensitive.
        const QRegularExpression whole(QRegularExpression::anchoredPattern(re.pattern()), re.patternOptions());
        if (!whole.match(val).hasMatch()) {
            return;
        }
    }
    // Stored before the signals, so a slot that reads the property back sees the new text.
    it->value = val;
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

void QtStringPropertyManager::setRegExp(QtProperty* property, const QRegularExpression& regExp)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->regExp == regExp) {
        return;
    }
    // The stored text stays even when it does not match the new pattern; the check applies from
    // the next setValue.
    it->regExp = regExp;
    emit regExpChanged(property, regExp);
}

void QtStringPropertyManager::setEchoMode(QtProperty* property, QLineEdit::EchoMode echoMode)
{
    qtSetPropertyField(this, m_values, property, &QtStringPropertyManager::Data::echoMode, echoMode,
                       &QtStringPropertyManager::echoModeChanged);
}

void QtStringPropertyManager::setReadOnly(QtProperty* property, bool readOnly)
{
    qtSetPropertyField(this, m_values, property, &QtStringPropertyManager::Data::readOnly, readOnly,
                       &QtStringPropertyManager::readOnlyChanged);
}

QString QtStringPropertyManager::valueText(const QtProperty* property) const
{
    return m_values.value(property).value;
}

QString QtStringPropertyManager::displayText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return QString();
    }
    switch (it->echoMode) {
    case QLineEdit::NoEcho:
        return QString();
    case QLineEdit::Password:
    case QLineEdit::PasswordEchoOnEdit: {
        const QChar mask(QApplication::style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter));
        // One mask character for each QChar: abc shows three, an empty text none.
        return QString(it->value.size(), mask);
    }
    default:
        return it->value;
    }
}
