/*
 * Turns a set of granted right names into what the user may do. One fixed table ties each right
 * either to a list of tools or to one of three edit flags. apply_rights walks that table, disables
 * bar tools, writes the flags and stores the set in the shared session. tool_right_granted answers
 * later from the stored set, so its answer for a governed tool follows the login only once
 * apply_rights has run.
 */
#include "app/rights.h"

#include "common/session.h"
#include "platform/bar/bar.h"

namespace vellidor::app {

namespace {

RightRule tools(const char* column, std::initializer_list<const char*> names) {
    RightRule r{QString::fromLatin1(column), RightEffect::Tools, {}};
    for (const char* n : names) r.tools << QString::fromLatin1(n);
    return r;
}

RightRule flag(const char* column, RightEffect effect) { return {QString::fromLatin1(column), effect, {}}; }

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference. List
// a tool under one right only: with two, apply_rights would disable it if either were refused,
// while right_of_tool would report just the first.
const QList<RightRule>& right_rules() {
    static const QList<RightRule> rules{
        tools("t1", {"Tool8"}),
        tools("t2", {"Tool14"}),
        tools("t3", {"Tool80"}),
        tools("t4", {"Tool52"}),
        tools("t5", {"Tool120"}),
        tools("t6", {"Tool11"}),
        tools("t7", {"Tool12"}),
        tools("t8", {"Tool48"}),
        tools("t9", {"Tool47"}),
        tools("t10", {"Tool10"}),
        tools("t11", {"Tool51"}),
        tools("t12", {"Tool53"}),
        tools("t13", {"Tool79"}),
        tools("t14", {"Tool49"}),
        tools("t15", {"Tool94"}),
        tools("t16", {"Tool95"}),
        tools("t17", {"Tool110"}),
        tools("t18", {"Tool114"}),
        tools("t19", {"Tool50"}),
        tools("t20", {"Tool88"}),
        tools("t21", {"Tool85"}),
        tools("t22", {"Tool99"}),
        tools("t23", {"Tool84"}),
        tools("t24", {"Tool86"}),
        tools("t25", {"Tool100"}),
        tools("t26", {"Tool115"}),
        tools("t27", {"Tool117"}),
        tools("t28", {"Tool55"}),
        tools("t29", {"Tool54"}),
        tools("t30", {"Tool83"}),
        tools("t31", {"Tool81", "Tool108"}),
        tools("t32", {"Tool31", "Tool44", "Tool118"}),
        tools("t33", {"Tool34", "Tool36", "Tool45", "Tool113"}),
        tools("t34", {"Tool89", "Tool39", "Tool37", "Tool40", "Tool38", "Tool96", "Tool41", "Tool98", "Tool111"}),
        tools("t35", {"Tool32", "Tool87"}),
        tools("t36", {"Tool102", "Tool103", "Tool104", "Tool105", "Tool106", "Tool116", "Tool119", "Tool70"}),
        tools("t37", {"Tool71", "Tool124"}),
        tools("t38", {"Tool72", "Tool122"}),
        tools("t39", {"Tool73"}),
        tools("t40", {"Tool109", "Tool121"}),
        flag("t42", RightEffect::CanDelete),
        flag("t41", RightEffect::CanEdit),
        flag("t43", RightEffect::CanEditPrinted),
        tools("t44", {"Tool127", "Tool126"}),
    };
    return rules;
}

QString right_of_tool(const QString& tool) {
    for (const RightRule& rule : right_rules())
        if (rule.tools.contains(tool)) return rule.column;
    return {};
}

bool tool_right_granted(const QString& tool) {
    const QString right = right_of_tool(tool);
    // A tool outside the table passes even when nothing is granted; Tool108 passes only while t31
    // is in the stored set.
    return right.isEmpty() || session::shared().granted_rights.contains(right);
}

// Letter case counts: " True " passes, while "true", "1" and a boolean QVariant, whose text is
// "true", do not.
bool right_granted(const QVariant& stored) {
    return !stored.isNull() && stored.toString().trimmed() == QLatin1String("True");
}

void apply_rights(bar::Bar& bar, const QSet<QString>& granted) {
    auto& s = session::shared();
    for (const RightRule& rule : right_rules()) {
        // A right missing from the set counts as refused, so an empty set disables every tool in
        // the table and clears the three flags.
        const bool yes = granted.contains(rule.column);
        switch (rule.effect) {
        case RightEffect::Tools:
            // A granted right changes nothing: no tool is switched on again during the run.
            if (!yes)
                for (const QString& t : rule.tools) bar.set_enabled(t, false);
            break;
        case RightEffect::CanEdit: s.can_edit = yes; break;
        case RightEffect::CanDelete: s.can_delete = yes; break;
        case RightEffect::CanEditPrinted: s.can_edit_printed = yes; break;
        }
    }
    s.granted_rights = granted;
}

}  // namespace vellidor::app
