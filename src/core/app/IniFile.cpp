#include "core/app/IniFile.h"

#include "core/app/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(f.readAll());
    // Editors that save "UTF-8 with BOM" put one before the first section.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    Section *current = nullptr;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            m_sections.append({t.mid(1, t.size() - 2).trimmed(), {}});
            current = &m_sections.last();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || !current)
            continue;
        // Blanks around '=' are layout, as in any INI file; a value that needs its own outer
        // blanks is written between double quotes.
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2);
        current->entries.append({line.left(eq).trimmed(), unescape(v)});
    }
}

QString IniFile::value(const QString &section, const QString &key,
                       const QString &defaultValue) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            for (const Entry &e : s.entries)
                if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                    return e.value;
    return defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *sec = nullptr;
    for (Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            sec = &s;
    if (!sec) {
        m_sections.append({section, {}});
        sec = &m_sections.last();
    }
    for (Entry &e : sec->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    sec->entries.append({key, value});
}

void IniFile::save() const
{
    const QString dir = QFileInfo(m_fileName).absolutePath();
    if (!QDir().mkpath(dir))
        throw Failure(QStringLiteral("Could not create directory \"%1\"").arg(dir));
    QString out;
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry &e : s.entries)
            out += e.key + QLatin1Char('=') + quoted(escape(e.value)) + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    // Written beside the file and renamed over it only once every byte is written, so a failed
    // write (a full disk) leaves the old settings byte for byte; left uncommitted, the temporary
    // file goes with the object. Unbuffered, each write reaches the system at once and its
    // failure is seen there with the system's reason: a buffered write would meet the full disk
    // only in the flush of the commit, which does not count it. A short write is followed by
    // another, which either goes on or fails with that reason.
    const QByteArray bytes = out.toUtf8();
    QSaveFile f(m_fileName);
    bool written = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; written && done < bytes.size();) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        written = n > 0;
        done += n;
    }
    if (!written || !f.commit())
        throw Failure(QStringLiteral("Unable to write to \"%1\": %2").arg(m_fileName, f.errorString()));
}

QString IniFile::quoted(const QString &stored)
{
    if (stored != stored.trimmed() || stored.startsWith(QLatin1Char('"')))
        return QLatin1Char('"') + stored + QLatin1Char('"');
    return stored;
}

QString IniFile::escape(const QString &raw)
{
    QString s;
    s.reserve(raw.size());
    for (QChar c : raw) {
        if (c == QLatin1Char('\\'))
            s += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            s += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            s += QStringLiteral("\\r");
        else
            s += c;
    }
    return s;
}

QString IniFile::unescape(const QString &stored)
{
    QString s;
    s.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c == QLatin1Char('\\') && i + 1 < stored.size()) {
            const QChar n = stored.at(i + 1);
            if (n == QLatin1Char('\\') || n == QLatin1Char('n') || n == QLatin1Char('r')) {
                s += n == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                    : n == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                            : QChar(QLatin1Char('\\'));
                ++i;
                continue;
            }
        }
        s += c;
    }
    return s;
}
