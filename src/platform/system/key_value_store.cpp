#include "platform/system/key_value_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace vellidor::system {

namespace {

QString& configured_path() {
    static QString path;
    return path;
}

}  // namespace

QString store_path() {
    if (!configured_path().isEmpty()) return configured_path();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vellidor.ini"));
}

void set_store_path(const QString& path) { configured_path() = path; }

std::optional<QString> read_value(const QString& key) {
    QSettings store(store_path(), QSettings::IniFormat);
    const QVariant v = store.value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

void write_value(const QString& key, const QString& value) {
    QSettings store(store_path(), QSettings::IniFormat);
    store.setValue(key, value);
    store.sync();
}

void remove_value(const QString& key) {
    QSettings store(store_path(), QSettings::IniFormat);
    store.remove(key);
    store.sync();
}

}  // namespace vellidor::system
