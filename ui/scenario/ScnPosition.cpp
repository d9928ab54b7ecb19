/*
 * Converts one position line into typed members: numbers, a side flag, angles in radians and an
 * entity type code. The type code is translated while the object is built, so later tests on it
 * must compare translated text. The ship test does this by translating its own keys on each call.
 */
#include "ScnPosition.h"

#include "ScnHeader.h"

#include <QCoreApplication>
#include <QString>
#include <cstring>

namespace {

float toRadians(const std::string& field)
{
    return ScnHeader::toNumber(field) * 3.1415927f / 180.0f;
}

std::string translated(const char* key)
{
    return QCoreApplication::translate("ScenarioCtrDlg", key).toUtf8().toStdString();
}

} // namespace

ScnPosition::ScnPosition(const std::vector<std::string>& fields)
    : time(ScnHeader::toNumber(ScnHeader::fieldAt(fields, 0))), name(ScnHeader::fieldAt(fields, 1)),
      red(QString::fromUtf8(ScnHeader::fieldAt(fields, 2).c_str()).compare(QLatin1String("RED"), Qt::CaseInsensitive) ==
          0),
      longitude(ScnHeader::toNumber(ScnHeader::fieldAt(fields, 3))),
      latitude(ScnHeader::toNumber(ScnHeader::fieldAt(fields, 4))),
      altitude(ScnHeader::toNumber(ScnHeader::fieldAt(fields, 5))), heading(toRadians(ScnHeader::fieldAt(fields, 6))),
      pitch(toRadians(ScnHeader::fieldAt(fields, 7))), roll(toRadians(ScnHeader::fieldAt(fields, 8))),
      number9(ScnHeader::toNumber(ScnHeader::fieldAt(fields, 9))), typeCode(typeCodeOf(ScnHeader::fieldAt(fields, 10)))
{
}

std::string ScnPosition::typeCodeOf(const std::string& typeText)
{
    // QT_TRANSLATE_NOOP only marks a code for the translation tools and leaves the string as it
    // is. The translation itself happens at lookup, so a translator installed after the first call
    // still takes effect.
    static const struct
    {
        const char* text;
        const char* code;
    } table[] = {
        {"SHIP", QT_TRANSLATE_NOOP("ScenarioCtrDlg", "Q_QJJ")},
        {"Submarine", QT_TRANSLATE_NOOP("ScenarioCtrDlg", "Q_QT")},
        {"CRUISE MISSILE", QT_TRANSLATE_NOOP("ScenarioCtrDlg", "D_DD")},
        {"FACILITY - DEFENSIVE SITE - EWR", QT_TRANSLATE_NOOP("ScenarioCtrDlg", "Z_ZHS")},
        {"FACILITY - AIR BASE", QT_TRANSLATE_NOOP("ScenarioCtrDlg", "J_JC")},
        {"FACILITY - SEA BASE", QT_TRANSLATE_NOOP("ScenarioCtrDlg", "J_JC")},
        {"FACILITY - SEA PORT", QT_TRANSLATE_NOOP("ScenarioCtrDlg", "J_JC")},
        {"Aircraft", QT_TRANSLATE_NOOP("ScenarioCtrDlg", "F_FJ")},
        {"n/a", QT_TRANSLATE_NOOP("ScenarioCtrDlg", "W_WX")},
        {"facility", QT_TRANSLATE_NOOP("ScenarioCtrDlg", "Z_ZHS")},
    };
    for (const auto& row : table) {
        // The match is exact, including letter case: "SHIP" gives the translation of "Q_QJJ",
        // while "Ship" is returned as it came.
        if (typeText == row.text) {
            return translated(row.code);
        }
    }
    return typeText;
}

bool ScnPosition::isShipCode(const std::string& code)
{
    for (const char* key : {"C_C", "H_HKMJ", "Q_QJJ", "H_HWJ"}) {
        // The key must pass through the same translation as the stored code; a comparison with the
        // bare key would fail once a translation changes it.
        if (code == translated(key)) {
            return true;
        }
    }
    return false;
}
