#pragma once

#include "analysis/register_query_catalogue.h"
#include "common/record_editing.h"
#include "platform/windows/windows.h"

#include <QHash>
#include <memory>

class QLabel;
class QPushButton;

namespace vellidor {
class DataControl;
class EditSession;
class RecordEditor;
struct TestType;
namespace db {
class Connection;
}
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::analysis {

class RegisterQueryStore;
class SearchFrame;

// The record query of one kind of sheet or register (register_query_members()): a list of the
// records of a period, narrowed by ward, doctor, patient and sex, every value bound; the record
// panel and, for sheets with result rows, the result grid; correction under the user's rights,
// saved as one unit by the record editor; a deletion of the record whole, its consolidated copy
// included; the reprint; for pathology the count by sending unit and doctor.
class RegisterQueryForm : public windows::WorkWindow, private RecordForm {
    Q_OBJECT
public:
    explicit RegisterQueryForm(const RegisterQueryMember& spec, QWidget* parent = nullptr);
    ~RegisterQueryForm() override;

    // Places the window, sets the period and the rights' buttons, fills the pick lists. Throws
    // db::DbError.
    void load();

protected:
    bool refuses_user_close() const override;

private:
    void build();
    void combo_load();
    void bring_copies_up_to_date();

    const TestType& kind_type() const;      // the kind the option box names now
    const TestType& searched_type() const;  // the kind the list was searched in
    void read_list_again();
    int kind_index() const;
    void on_kind(int index);
    void on_search();
    void on_record_moved();

    // The record editor's steps over the listed record. There is no 新增 or 取消: a correction
    // ends only through 确认.
    bool has_current() const override;
    bool printed() const override;
    void begin_adding() override {}
    bool check_before_saving() override;
    bool save(bool adding) override;
    void save_refused() override;
    void saved(bool) override;
    bool record_still_stored();  // throws db::DbError
    void discard_edit(bool) override;
    void remove() override;
    void current_changed() override { on_record_moved(); }
    void on_print();
    void on_statistics();
    QString current_jydh() const;

    const RegisterQueryMember& spec_;
    std::shared_ptr<db::Connection> conn_;
    std::unique_ptr<RegisterQueryStore> store_;
    RecordEditor* editor_ = nullptr;
    EditSession* session_ = nullptr;  // the editor's
    DataControl* list_ = nullptr;  // AdoprimaryRs
    DataControl* rows_ = nullptr;  // Adodc_Body_General
    grid::Grid* list_grid_ = nullptr;  // TDBGrid3
    grid::Grid* rows_grid_ = nullptr;  // TDBGrid1
    QHash<QString, QWidget*> boxes_;  // the panel by control name
    QLabel* result_caption_ = nullptr;  // Label1_14
    SearchFrame* search_ = nullptr;  // FR1
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
    int searched_kind_ = 0;  // the register the list holds
};

}  // namespace vellidor::analysis
