// ZRCommon: files, XML and JSON documents, and text conversions.
//
// Text conversions: where a Windows build would use the system code page (936)
// for wide strings, this build decodes UTF-8; wide strings hold one wchar_t per
// code point on platforms whose wchar_t has 32 bits. The system 8-bit encoding
// is the codec of the process locale where Qt has no codec named "System".
#include "ZRCommon.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextCodec>
#include <QVariant>
#include <QXmlStreamReader>
#include <fstream>
#include <iostream>
#include <osg/Notify>
#include <sstream>
#include <stdexcept>

namespace {

// The attribute template shown by the property tables.
const char* const kPropertiesTemplate = "实体名称,属性信息[长度:xm time],位置信息[lat lng alt distance]";

// Reads records of a name, six unsigned integers and ten numbers until a read
// fails; each record's position is computed and nothing is kept.
void readRecordFile(const std::string& fileName)
{
    std::ifstream in(fileName.c_str());
    if (!in.is_open()) {
        return;
    }
    while (true) {
        std::string name;
        unsigned int integers[6];
        double numbers[10];
        in >> name;
        for (unsigned int& value : integers) {
            in >> value;
        }
        for (double& value : numbers) {
            in >> value;
        }
        if (in.fail()) {
            break;
        }
        // Second number: latitude, third: longitude (radians), fourth: height.
        const osg::Vec3d position = ZRCommon::llaToPos(osg::Vec3d(numbers[2], numbers[1], numbers[3]));
        (void)position;
    }
}

// The text of the first element named child before the end of the enclosing
// element named parent; reading stops after that child's end or at the parent's end.
QString childText(QXmlStreamReader& reader, const QString& parent, const QString& child, bool& parentEnded)
{
    parentEnded = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && reader.name() == child) {
            QString text;
            if (reader.readNext() == QXmlStreamReader::Characters) {
                text = reader.text().toString();
            }
            // Finish the child element.
            int depth = reader.isEndElement() ? 0 : 1;
            while (depth > 0 && !reader.atEnd()) {
                const QXmlStreamReader::TokenType t = reader.readNext();
                if (t == QXmlStreamReader::StartElement) {
                    ++depth;
                } else if (t == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
            return text;
        }
        if (token == QXmlStreamReader::EndElement && reader.name() == parent) {
            parentEnded = true;
            return QString();
        }
    }
    return QString();
}

// The system 8-bit encoding: Qt's codec "System" where the platform has one
// (Windows), else the codec of the process locale.
QTextCodec* systemCodec()
{
    if (QTextCodec* codec = QTextCodec::codecForName("System")) {
        return codec;
    }
    return QTextCodec::codecForLocale();
}

} // namespace

char* ZRCommon::loadFile(const std::string& fileName)
{
    std::ifstream in(fileName.c_str(), std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        std::cerr << "Cannot open file " << fileName << std::endl;
        throw std::runtime_error("Cannot open file " + fileName);
    }
    std::ostringstream content;
    content << in.rdbuf();
    const std::string data = content.str();
    char* buffer = new char[data.size() + 1];
    data.copy(buffer, data.size());
    buffer[data.size()] = '\0';
    return buffer;
}

bool ZRCommon::ReadScnFile(std::string fileName)
{
    readRecordFile(fileName);
    return true;
}

bool ZRCommon::ReadWayPointFile(std::string fileName)
{
    readRecordFile(fileName);
    return true;
}

QString ZRCommon::parseXML(QXmlStreamReader& reader, QString parentName, QString childName)
{
    QString result;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && reader.name() == parentName) {
            if (parentName == childName) {
                if (reader.readNext() == QXmlStreamReader::Characters) {
                    result = reader.text().toString();
                }
            } else {
                // A parent without the child gives nothing; the search never runs
                // on into a later element.
                bool parentEnded = false;
                result = childText(reader, parentName, childName, parentEnded);
                if (parentEnded) {
                    break;
                }
            }
        } else if (token == QXmlStreamReader::EndElement && reader.name() == parentName) {
            break;
        }
    }
    return result;
}

QStringList ZRCommon::parseXML(QString xml, QString parentName, QString childName)
{
    QStringList results;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        const QString text = parseXML(reader, parentName, childName);
        if (!text.isEmpty()) {
            results.append(text);
        }
    }
    return results;
}

bool ZRCommon::getJsonObject(QString json, QJsonObject& object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return false;
    }
    object = document.object();
    return true;
}

bool ZRCommon::getLatLngsFromJson(QString json, QStringList& names, QStringList& lngs, QStringList& lats)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return false;
    }
    const QVariantMap map = document.toVariant().toMap();
    if (!map.contains(QStringLiteral("tips"))) {
        return false;
    }
    const QVariantList tips = map.value(QStringLiteral("tips")).toList();
    for (const QVariant& tip : tips) {
        const QVariantMap entry = tip.toMap();
        const QVariant location = entry.value(QStringLiteral("location"));
        const QString locationText = location.type() == QVariant::String ? location.toString() : QString();
        const QStringList parts = locationText.split(QLatin1Char(','), Qt::KeepEmptyParts);
        names.append(entry.value(QStringLiteral("name")).toString());
        lngs.append(parts.first());
        lats.append(parts.last());
    }
    return true;
}

std::wstring ZRCommon::convertUTF8toUTF16(const std::string& s)
{
    return convertUTF8toUTF16(s.c_str(), static_cast<unsigned int>(s.size()));
}

std::wstring ZRCommon::convertUTF8toUTF16(const char* s, unsigned int length)
{
    if (!s || length == 0) {
        return std::wstring();
    }
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString text = utf8->toUnicode(s, int(length), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        OSG_WARN << "Cannot convert UTF-8 string to UTF-16." << std::endl;
        return std::wstring();
    }
    return text.toStdWString();
}

wchar_t* ZRCommon::str2Wstr(const char* s)
{
    const std::wstring text = s ? QString::fromUtf8(s).toStdWString() : std::wstring();
    wchar_t* buffer = new wchar_t[text.size() + 1];
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
    return buffer;
}

std::string ZRCommon::fromUnicode(const std::string& utf8)
{
    return fromUnicode(QString::fromUtf8(utf8.c_str()));
}

std::string ZRCommon::fromUnicode(const QString& text)
{
    QTextCodec* codec = systemCodec();
    if (!codec) {
        return std::string();
    }
    const QByteArray bytes = codec->fromUnicode(text);
    return std::string(bytes.constData());
}

QString ZRCommon::toUnicode(const std::string& local8)
{
    QTextCodec* codec = systemCodec();
    if (!codec) {
        return QString();
    }
    return codec->toUnicode(local8.data(), int(local8.size()));
}

std::string ZRCommon::toString(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string ZRCommon::charToString(char** parts, int count)
{
    std::string result;
    for (int i = 0; parts && i < count; ++i) {
        if (parts[i]) {
            result += parts[i];
        }
    }
    return result;
}

std::string ZRCommon::getSubSting(std::string& s)
{
    const std::string::size_type start = s.find("||");
    if (start == std::string::npos) {
        return std::string();
    }
    s.replace(start, 2, "  ");
    const std::string::size_type from = start + 2;
    const std::string::size_type end = s.find("||", from);
    return end == std::string::npos ? s.substr(from) : s.substr(from, end - from);
}

QString ZRCommon::g_Properties()
{
    return QString::fromUtf8(fromUnicode(QString::fromUtf8(kPropertiesTemplate)).c_str());
}

QString ZRCommon::changeString(QString text, unsigned char key)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray scrambled;
    const int count = qMin(text.length(), bytes.size());
    for (int i = 0; i < count; ++i) {
        scrambled.append(char(static_cast<unsigned char>(bytes.at(i)) ^ key));
    }
    return QString::fromUtf8(scrambled.constData());
}
