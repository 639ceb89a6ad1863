#pragma once

#include <QList>
#include <QString>

namespace vellidor::reference {

// The rights of a user, t1..t43 of wq_pass, as the users-and-rights editor shows them: each a
// check box Check1(i) for column t(i+1), standing in one of five frames.
struct RightsFrame {
    QString name;  // control name
    QString caption;
    QList<QList<int>> groups;  // check box indexes, line by line (or column by column)
    bool by_column = false;    // groups are columns, filled top to bottom
};

struct RightSpec {
    int index;  // check box Check1(index), column t(index + 1)
    QString caption;
};

inline constexpr int kEditableRights = 43;  // t44 has no check box

const QList<RightSpec>& rights();
const QList<RightsFrame>& rights_frames();

}  // namespace vellidor::reference
