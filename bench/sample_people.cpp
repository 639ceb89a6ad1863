/*
 * Writes the reference rows of one sample hospital and makes up the people who pass through it.
 * write_reference_data inserts header, departments, staff, doctors and materials, and returns the
 * names it wrote as a Hospital, so that later rows can use the same wards and people.
 * make_patients touches no table: it builds its list in memory, and age_on turns a birthday into
 * the age for a given day. The random choices come from the caller's Random, so adding, dropping
 * or reordering a draw changes what is generated after it.
 */
#include "sample_people.h"

#include "sample_random.h"
#include "sample_sqlite.h"

#include <QSet>
#include <QStringList>
#include <numeric>

namespace vellidor::sample {

namespace {

const QStringList& surnames() {
    static const QStringList list = QStringLiteral(
        "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 董 "
        "袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 石 廖 贾 夏 韦 付 方 白 邹 孟 "
        "熊 秦 邱 江 尹 薛 闫 段 雷 侯 龙 史 陶 黎 贺 顾 毛 郝 龚 邵 万 钱 严 覃 武 戴 莫 孔 向 汤")
                                        .split(QLatin1Char(' '));
    return list;
}

const QStringList& given_characters() {
    static const QStringList list = QStringLiteral(
        "伟 芳 娜 秀 英 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 霞 平 刚 桂 华 文 辉 玲 红 建 国 志 海 林 春 "
        "燕 丹 鹏 飞 斌 宇 浩 凯 慧 婷 雪 琳 晨 阳 梅 兰 凤 云 玉 珍 荣 德 福 安 宁 成")
                                        .split(QLatin1Char(' '));
    return list;
}

// The n-th given name: one character, or two.
QString given_name(int n) {
    // n runs from 0 to given_name_count() - 1; nothing here checks it beyond the list's own at().
    const QStringList& c = given_characters();
    const int single = int(c.size());
    if (n < single) return c.at(n);
    // Past the single characters, n counts pairs in base 60, the size of the list. For n = 125, 65
    // is left, and 65 / 60 = 1 and 65 % 60 = 5 give 芳敏.
    n -= single;
    return c.at(n / single) + c.at(n % single);
}

int given_name_count() {
    const int c = int(given_characters().size());
    return c + c * c;
}

// Drawing from single upward skips the one-character names, so the names made here have two given
// characters.
QString person_name(Random& random) {
    const int single = int(given_characters().size());
    return surnames().at(random.below(int(surnames().size()))) + given_name(single + random.below(given_name_count() - single));
}

// Pads with zeros on the left: code("B", 4, 4) is B0004. A number wider than width is kept whole,
// not cut.
QString code(const char* prefix, int n, int width) {
    return QString::fromLatin1(prefix) + QString::number(n).rightJustified(width, QLatin1Char('0'));
}

struct WardDef {
    const char* name;
    const char* parent;  // 无 at the top level
    bool beds;
    double weight;
    std::vector<const char*> diagnoses;
};

// The order of the rows fixes the department codes, as write_reference_data numbers them in
// sequence. A parent is either 无 or one of the top levels listed there.
const std::vector<WardDef>& ward_defs() {
    static const std::vector<WardDef> all{
        {"内一科", "内科", true, 6, {"高血压病", "冠心病", "2型糖尿病", "慢性支气管炎"}},
        {"内二科", "内科", true, 6, {"脑梗死", "慢性胃炎", "肺部感染", "2型糖尿病"}},
        {"内三科", "内科", true, 4, {"慢性肾功能不全", "肾病综合征", "贫血待查"}},
        {"心内科", "内科", true, 4, {"冠心病", "心力衰竭", "心律失常", "高血压病"}},
        {"外一科", "外科", true, 5, {"急性阑尾炎", "胆囊结石", "腹股沟疝", "肠梗阻"}},
        {"外二科", "外科", true, 4, {"甲状腺结节", "乳腺肿物", "胃癌", "结肠癌"}},
        {"骨科", "外科", true, 4, {"股骨颈骨折", "腰椎间盘突出症", "膝关节骨关节炎"}},
        {"泌尿外科", "外科", true, 3, {"肾结石", "前列腺增生", "泌尿系感染"}},
        {"妇产科", "无", true, 6, {"早孕", "子宫肌瘤", "妊娠期糖尿病", "阴道炎"}},
        {"儿科", "无", true, 7, {"上呼吸道感染", "支气管肺炎", "腹泻病", "手足口病"}},
        {"急诊科", "无", false, 10, {"急性胃肠炎", "发热待查", "腹痛待查", "外伤"}},
        {"门诊", "无", false, 28, {"上呼吸道感染", "高血压病", "2型糖尿病", "肝功能异常"}},
        {"感染科", "无", true, 3, {"慢性乙型病毒性肝炎", "肺结核", "发热待查"}},
        {"眼科", "五官科", true, 1, {"白内障", "青光眼"}},
        {"耳鼻喉科", "五官科", true, 1.5, {"慢性鼻窦炎", "扁桃体炎"}},
        {"口腔科", "五官科", false, 1, {"牙周炎"}},
        {"重症医学科", "无", true, 2, {"脓毒症", "呼吸衰竭", "多器官功能障碍"}},
        {"中医科", "无", true, 2, {"眩晕", "痹证"}},
        {"康复科", "无", true, 1.5, {"脑梗死恢复期", "颈椎病"}},
        {"体检中心", "无", false, 6, {"健康体检"}},
    };
    return all;
}

const char* const kLaboratory = "检验科";

}  // namespace

Hospital write_reference_data(SqliteFile& file, Random& random) {
    Insert header(file, QStringLiteral("sys_gsmc"), {"yymc", "jybm", "yydz", "phone", "fax", "http"});
    header.run({QStringLiteral("青山县人民医院"), QString::fromUtf8(kLaboratory), QStringLiteral("青山县人民路128号"),
                QStringLiteral("0731-84521120"), QStringLiteral("0731-84521121"), QStringLiteral("www.qsxrmyy.cn")});

    // Departments: the top levels first, then every ward under its own.
    Insert department(file, QStringLiteral("sys_bmsz"), {"bmbh", "bmmc", "sjbm"});
    int number = 0;
    // The position in this list is the department's number: 检验科 stands fourth and gets B0004,
    // which lab_code below repeats. The wards follow from B0005.
    QStringList tops{QStringLiteral("内科"), QStringLiteral("外科"), QStringLiteral("五官科"), QString::fromUtf8(kLaboratory)};
    for (const QString& top : tops) department.run({code("B", ++number, 4), top, QStringLiteral("无")});
    Hospital hospital;
    for (const WardDef& d : ward_defs()) {
        department.run({code("B", ++number, 4), QString::fromUtf8(d.name), QString::fromUtf8(d.parent)});
        Ward w;
        w.name = QString::fromUtf8(d.name);
        w.has_beds = d.beds;
        w.weight = d.weight;
        // These two flags hang on the exact ward name, so renaming 儿科 or 妇产科 in the table above
        // clears them without any error.
        w.children = w.name == QStringLiteral("儿科");
        w.women = w.name == QStringLiteral("妇产科");
        for (const char* diagnosis : d.diagnoses) w.diagnoses.push_back(QString::fromUtf8(diagnosis));
        hospital.wards.push_back(w);
    }
    // Must follow the place of 检验科 in tops.
    const QString lab_code = code("B", 4, 4);

    // The laboratory's staff: testers (检) and checkers (校); the head does both.
    const struct {
        const char* name;
        const char* duty;
    } staff[] = {{"刘晓梅", "主管检验师"}, {"张建国", "副主任检验师兼审核校对"}, {"王丽", "检验师"},
                 {"李娜", "检验师"},      {"陈志强", "检验士"},                 {"赵敏", "检验师"},
                 {"孙洁", "检验士"},      {"周红", "审核校对"},                 {"吴海燕", "校对员"},
                 {"郑伟", "主管检验师"}};
    Insert person(file, QStringLiteral("sys_gzry"), {"bmmc", "name", "zhwu", "ZGBH", "bmbh"});
    int staff_number = 0;
    for (const auto& s : staff) {
        const QString name = QString::fromUtf8(s.name);
        const QString duty = QString::fromUtf8(s.duty);
        person.run({QString::fromUtf8(kLaboratory), name, duty, code("G", ++staff_number, 4), lab_code});
        // The duty text alone decides the roles, and one duty may match both tests. The ten
        // entries give eight testers and three checkers, the second entry being in both lists.
        if (duty.contains(QStringLiteral("检"))) hospital.testers.push_back(name);
        if (duty.contains(QStringLiteral("校"))) hospital.checkers.push_back(name);
    }

    // Three doctors a ward, each name once in the hospital.
    Insert doctor(file, QStringLiteral("sys_sjys"), {"bmmc", "ysbh", "ysmc", "beizhu", "bmbh"});
    static const char* const titles[] = {"主任医师", "副主任医师", "主治医师", "住院医师"};
    // Covers the doctors only; a doctor may share a name with a patient. Sixty names out of
    // 360,000 possible ones make a redraw rare, but a redraw does use up more of the random
    // stream.
    QSet<QString> taken;
    int doctor_number = 0;
    for (size_t i = 0; i < hospital.wards.size(); ++i) {
        Ward& w = hospital.wards[i];
        for (int d = 0; d < 3; ++d) {
            QString name;
            do name = person_name(random);
            while (taken.contains(name));
            taken.insert(name);
            w.doctors.push_back(name);
            // The ward's department code is worked out again from its index: 内一科 has i = 0, so 4 +
            // 0 + 1 gives B0005, the code its sys_bmsz row received. This holds while wards are
            // inserted in table order right after the top levels.
            doctor.run({w.name, code("Y", ++doctor_number, 4), name, QString::fromUtf8(titles[random.below(4)]),
                        code("B", int(tops.size() + i + 1), 4)});
        }
    }

    static const char* const materials[] = {"血清", "全血", "血浆", "尿液", "大便", "痰", "分泌物", "脑脊液",
                                            "胸水", "腹水", "脓液", "白带", "前列腺液", "血", "尿", "血、尿"};
    Insert material(file, QStringLiteral("SYS_CLSZ"), {"clbh", "clmc"});
    int material_number = 0;
    for (const char* m : materials) material.run({code("CL", ++material_number, 4), QString::fromUtf8(m)});

    hospital.diagnoses = {QStringLiteral("上呼吸道感染"), QStringLiteral("高血压病"), QStringLiteral("2型糖尿病"),
                          QStringLiteral("冠心病"), QStringLiteral("肝功能异常"), QStringLiteral("贫血"),
                          QStringLiteral("发热待查"), QStringLiteral("肺部感染"), QStringLiteral("慢性胃炎"),
                          QStringLiteral("术前检查")};
    return hospital;
}

std::vector<Patient> make_patients(int count, const QDate& first_day, const QDate& last_day, Random& random) {
    const int s = int(surnames().size());
    const int g = given_name_count();
    const qint64 combinations = qint64(s) * g;
    // There are 100 surnames and 3,660 given names, so a request above 366,000 patients returns
    // only that many.
    count = int(std::min<qint64>(count, combinations));
    // A step through every combination once, from a random start: distinct names in a mixed order.
    qint64 step = 7919 + random.below(1000);
    while (std::gcd(step, combinations) != 1) ++step;
    // The cap at 2^30 keeps the argument within int for below(), should the name lists grow.
    qint64 at = random.below(int(std::min<qint64>(combinations, 1 << 30)));
    std::vector<Patient> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Because step shares no factor with combinations, the walk comes back to a value only
        // after visiting all the others. With a common factor of 2 it would reach half of them and
        // then repeat names.
        at = (at + step) % combinations;
        Patient p;
        // Splits the position into surname and given name: 12345 is surname 45 and given name 123.
        // Surnames are one character long, so different positions cannot spell the same name.
        p.name = surnames().at(int(at % s)) + given_name(int(at / s));
        p.sex = random.chance(0.52) ? QStringLiteral("女") : QStringLiteral("男");
        // Ages as a county hospital sees them: some children, most adults, many elderly.
        const double r = random.unit();
        // One draw r decides the age group: 4% babies, 9% aged 1 to 14, 52% aged 15 to 59 and 35%
        // aged 60 to 92.
        if (r < 0.04) {
            // Born during the years covered (or just before): seen as a baby, in days and months.
            p.born = first_day.addDays(-365 + random.below(int(first_day.daysTo(last_day)) + 366));
        } else {
            const int years = r < 0.13 ? random.between(1, 14) : r < 0.65 ? random.between(15, 59) : random.between(60, 92);
            // Going back at most 364 further days leaves the patient with exactly that many
            // completed years on first_day.
            p.born = first_day.addYears(-years).addDays(-random.below(365));
        }
        // Each patient owns a block of seven numbers, so case numbers rise and stay unique: i = 2
        // gets 100014 to 100020, i = 3 gets 100021 to 100027.
        p.case_number = QString::number(100000 + i * 7 + random.below(7));
        out.push_back(p);
    }
    return out;
}

Age age_on(const QDate& born, const QDate& day) {
    const qint64 days = born.daysTo(day);
    // The day of birth counts as 1 天, not 0.
    if (days < 31) return {QString::number(std::max<qint64>(days, 1)), QStringLiteral("天")};
    int years = day.year() - born.year();
    // Takes a year off while this year's birthday is still ahead: born 20 May 2010, on 19 May 2024
    // the age is 13.
    if (day.month() < born.month() || (day.month() == born.month() && day.day() < born.day())) --years;
    if (years < 1) {
        // Completed months, across the turn of the year too: from 20 November to 10 February is 12
        // + 2 - 11 = 3, less one as the 20th is not reached, so 2 月.
        int months = (day.year() - born.year()) * 12 + day.month() - born.month();
        if (day.day() < born.day()) --months;
        return {QString::number(std::max(months, 1)), QStringLiteral("月")};
    }
    return {QString::number(years), QStringLiteral("岁")};
}

}  // namespace vellidor::sample
