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

// The rights in the order the login applies them (t1..t40, then t42, t41, t43, t44). The only
// table of which right governs which tool: the dispatch and the windows that check a tool's right
// again read it here.
const QList<RightRule>& right_rules();

// The right whose refusal switches the named tool off ("t28"), or an empty text when no right
// governs it. Names match exactly, as the dispatch compares them.
QString right_of_tool(const QString& tool);

// True when the logged-in user may use the named tool: no right governs it, or its right is among
// the granted ones.
bool tool_right_granted(const QString& tool);

// A right is granted only when its stored text, trimmed, is exactly "True"; a missing value or
// anything else is not.
bool right_granted(const QVariant& stored);

// Switches off the tools of every right not in granted, sets can_edit, can_delete and
// can_edit_printed, and keeps granted in the shared state for the dispatch to check.
void apply_rights(bar::Bar& bar, const QSet<QString>& granted);

}  // namespace vellidor::app
