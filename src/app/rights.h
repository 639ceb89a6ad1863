#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vellidor::bar {
class Bar;
}

namespace vellidor::app {

// What a right of wq_pass governs.
enum class RightEffect { Tools, CanEdit, CanDelete, CanEditPrinted };

struct RightRule {
    QString column;     // "t1" .. "t44"
    RightEffect effect;
    QStringList tools;  // the tools switched off when the right is not granted, in that order
};

// The rights in the order the login applies them (t1..t40, then t42, t41, t43, t44).
const QList<RightRule>& right_rules();

// A right is granted only when its stored text, trimmed, is exactly "True"; a missing value or
// anything else is not.
bool right_granted(const QVariant& stored);

// Switches off the tools of every right not in granted, sets can_edit, can_delete and
// can_edit_printed, and keeps granted in the shared state for the dispatch to check.
void apply_rights(bar::Bar& bar, const QSet<QString>& granted);

}  // namespace vellidor::app
