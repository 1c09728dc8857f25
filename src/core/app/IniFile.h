#pragma once
// A small INI reader and writer: it keeps sections and keys in file order, so a write puts
// keys in the order they were set, and it escapes backslashes and line breaks (and quotes a
// value with outer blanks) so that any path round-trips. A missing file reads as empty.

#include <QString>
#include <QVector>

class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = {}) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    // Creates the folders of the path and writes the file; throws Failure with a
    // user-readable text on failure.
    void save() const;

    static QString escape(const QString &raw);
    static QString unescape(const QString &stored);
    // Between double quotes when the text has outer blanks or begins with a quote itself.
    static QString quoted(const QString &stored);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QVector<Entry> entries;
    };
    QString m_fileName;
    QVector<Section> m_sections;
};
