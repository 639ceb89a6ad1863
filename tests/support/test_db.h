#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vellidor::test {

// A fresh database file made by the program's own creation command, in a temporary folder
// that disappears with the fixture. The administrator is "admin" with the password "secret".
class TestDatabase {
public:
    TestDatabase();
    const QString& path() const { return path_; }
    // Also opens the shared connection on it and points conn_str at it.
    void make_shared();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

}  // namespace vellidor::test
