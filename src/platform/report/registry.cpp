/*
 * Keeps one table for the whole process, from designer name to its factory and, after the first
 * request, the designer that factory's layout went into.
 */
#include "platform/report/registry.h"

#include <QHash>
#include <memory>
#include <stdexcept>

namespace vellidor::report {

namespace {

struct Entry {
    DesignerFactory factory;
    std::shared_ptr<Designer> instance;
};

// Built on the first call, so registrations that run during static initialisation find it ready.
QHash<QString, Entry>& registry() {
    static QHash<QString, Entry> r;
    return r;
}

QString key(const QString& name) { return name.trimmed().toLower(); }

}  // namespace

void register_designer(const QString& name, DesignerFactory factory) {
    registry().insert(key(name), Entry{std::move(factory), nullptr});
}

bool is_designer_registered(const QString& name) { return registry().contains(key(name)); }

Designer& designer(const QString& name) {
    auto it = registry().find(key(name));
    if (it == registry().end())
        throw std::logic_error("report designer not registered: " + name.toStdString());
    // The shared pointer keeps the designer at one address when the table grows, so references
    // handed out stay valid.
    if (!it->instance) it->instance = std::make_shared<Designer>(it->factory(), name);
    return *it->instance;
}

}  // namespace vellidor::report
