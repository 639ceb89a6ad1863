/*
 * Reads and changes single entries of an INI-style text file. Nothing is cached: the whole file is
 * read for each lookup, and a change edits the list of lines and writes all of them back, so
 * comments, blank lines and order survive. find() decides where an entry stands or belongs, and
 * reading, writing and removing all go by its answer.
 */
#include "platform/system/key_value_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace vellidor::system {

namespace {

QString& configured_path() {
    static QString path;
    return path;
}

// "MSINFO/PATH" is the entry PATH of the section [MSINFO]; a key without a section lies
// before the first section header.
struct Key {
    QString section;
    QString name;
};

// Splits at the last slash, so "A/B/C" is the entry C of the section [A/B].
Key split_key(const QString& key) {
    const qsizetype slash = key.lastIndexOf(u'/');
    if (slash < 0) return {QString(), key.trimmed()};
    return {key.left(slash).trimmed(), key.mid(slash + 1).trimmed()};
}

bool is_comment_or_blank(const QString& trimmed) {
    return trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// The section a header line opens, or nothing when the line is not a header.
std::optional<QString> header_of(const QString& trimmed) {
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return std::nullopt;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QStringList read_lines() {
    QFile file(store_path());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    // The newline that ends the file leaves an empty last piece; kept, it would add a blank line
    // at each rewrite.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void write_lines(const QStringList& lines) {
    // QSaveFile replaces the old file only at commit(), so a write broken off midway leaves the
    // old one whole.
    QSaveFile file(store_path());
    if (!file.open(QIODevice::WriteOnly)) return;
    for (const QString& line : lines) file.write((line + u'\n').toUtf8());
    file.commit();
}

// Where the entry stands (its line, or -1), whether its section is there, and the line after
// which a new entry of the section goes.
struct Place {
    int entry = -1;
    bool section_found = false;
    int section_end = -1;
};

Place find(const QStringList& lines, const Key& key) {
    Place place;
    bool in_section = key.section.isEmpty();
    bool seen_section = in_section;
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (const auto header = header_of(trimmed)) {
            // A header [] never matches a key without a section, whose entries end at the first
            // header.
            in_section = same(*header, key.section) && !key.section.isEmpty();
            if (in_section) {
                seen_section = true;
                place.section_end = i;
            }
            continue;
        }
        if (!in_section || is_comment_or_blank(trimmed)) continue;
        // Blank and comment lines do not count, so a new entry goes right under the last one: with
        // [A], x=1, a blank line and [B], section_end for A is 1 and the entry is inserted at 2.
        if (seen_section) place.section_end = i;
        const qsizetype equals = lines.at(i).indexOf(u'=');
        // The first match wins, and a line starting with = has no name and is passed over.
        if (equals > 0 && place.entry < 0 && same(lines.at(i).left(equals).trimmed(), key.name)) place.entry = i;
    }
    place.section_found = seen_section;
    return place;
}

}  // namespace

QString store_path() {
    if (!configured_path().isEmpty()) return configured_path();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vellidor.ini"));
}

void set_store_path(const QString& path) { configured_path() = path; }

std::optional<QString> read_value(const QString& key) {
    const QStringList lines = read_lines();
    const Place place = find(lines, split_key(key));
    if (place.entry < 0) return std::nullopt;
    const QString& line = lines.at(place.entry);
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

bool write_value(const QString& key, const QString& value) {
    if (value.contains(u'\n') || value.contains(u'\r')) return false;
    const Key k = split_key(key);
    // Reading cuts a line at its first =, so a name cannot hold one, though a value can.
    if (k.name.isEmpty() || k.name.contains(u'=')) return false;
    QStringList lines = read_lines();
    const Place place = find(lines, k);
    const QString entry = k.name + u'=' + value;
    if (place.entry >= 0) {
        lines[place.entry] = entry;
    } else if (!place.section_found) {
        lines << u'[' + k.section + u']' << entry;
    } else {
        // For a key without a section, when no entries stand before the first header, section_end
        // is still -1 and the new entry becomes the first line.
        lines.insert(place.section_end + 1, entry);
    }
    write_lines(lines);
    return true;
}

void remove_value(const QString& key) {
    QStringList lines = read_lines();
    const Place place = find(lines, split_key(key));
    if (place.entry < 0) return;
    lines.removeAt(place.entry);
    write_lines(lines);
}

}  // namespace vellidor::system
