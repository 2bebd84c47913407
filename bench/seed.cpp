// bench/seed: makes a large instrument register (SQLite file or empty PostgreSQL database) for
// the timed runs of bench/views and for trying the windows on realistic volumes.
#include "BenchDb.h"
#include "core/DateRules.h"
#include "data/Db.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

using namespace bench;

namespace {

const char *const ConnName = "bench_seed";

// ---------------------------------------------------------------------------------------------
// Word lists

struct TopCategory {
    const char *name;
    const char *metrology;   // JiLiangLeiBie
    // Joined with the instrument's model number, so "DM" and 123 give the model text "DM-123".
    const char *modelPrefix;
    // Exactly ten entries are needed: planInstruments() draws a leaf as 0 to 9, and the category
    // IDs leave room for ten leaves per top category.
    const char *leaves[10];
    // Picked by model % 4 and the accuracy by (model / 4) % 4, so all four slots must be filled.
    // Model 103 takes range 3 and accuracy 1 (103 / 4 = 25, 25 % 4 = 1). The leaf plays no part in
    // the choice, so a range suits the top category as a whole and not the single kind of device.
    const char *ranges[4];
    const char *accuracies[4];
};

// The position is part of the data: entry t becomes the category with ID t + 1, and the first leaf
// of the first entry is the one planInstruments() fills as the big category. Reordering entries
// therefore changes IDs and the contents of that category.
const TopCategory Tops[10] = {
    {"电学仪器", "电磁学", "DM",
     {"数字万用表", "数字示波器", "直流稳压电源", "绝缘电阻测试仪", "钳形电流表", "接地电阻测试仪",
      "函数信号发生器", "电能表校验仪", "标准电阻箱", "耐压测试仪"},
     {"0~1000V", "0~20A", "0~100MHz", "0~2000MΩ"}, {"0.5级", "0.1级", "±(0.05%+2字)", "1.0级"}},
    {"长度计量器具", "几何量", "LC",
     {"游标卡尺", "外径千分尺", "百分表", "千分表", "内径量表", "高度游标卡尺", "塞尺", "钢直尺",
      "钢卷尺", "量块"},
     {"0~150mm", "0~300mm", "25~50mm", "0~10mm"}, {"0.02mm", "0.01mm", "0.001mm", "1级"}},
    {"压力仪表", "力学", "YL",
     {"压力表", "精密压力表", "数字压力计", "压力变送器", "真空表", "差压变送器", "活塞式压力计",
      "压力校验仪", "电接点压力表", "隔膜压力表"},
     {"0~1.6MPa", "0~2.5MPa", "-0.1~0MPa", "0~60MPa"}, {"1.6级", "0.4级", "0.05级", "2.5级"}},
    {"温度仪表", "热学", "WD",
     {"工业铂热电阻", "热电偶", "玻璃液体温度计", "数字温度计", "红外测温仪", "温湿度计", "恒温槽",
      "干体式温度校验炉", "温度变送器", "双金属温度计"},
     {"-50~300℃", "0~1200℃", "-30~50℃", "0~100℃"}, {"A级", "B级", "±0.5℃", "0.1℃"}},
    {"力学计量器具", "力学", "LX",
     {"电子天平", "电子台秤", "砝码", "扭矩扳手", "万能材料试验机", "压力试验机", "硬度计", "测力计",
      "电子汽车衡", "冲击试验机"},
     {"0~220g", "0~300kg", "0~1000kN", "5~60N·m"}, {"Ⅰ级", "Ⅲ级", "F1级", "±1%"}},
    {"光学仪器", "光学", "GX",
     {"照度计", "光功率计", "紫外可见分光光度计", "阿贝折射仪", "旋光仪", "生物显微镜", "色差仪",
      "光泽度计", "激光测距仪", "影像测量仪"},
     {"0~200000lx", "-70~+10dBm", "190~1100nm", "1.3~1.7nD"}, {"一级", "±5%", "±0.5nm", "±0.0002"}},
    {"化学分析仪器", "化学", "HX",
     {"酸度计", "电导率仪", "气相色谱仪", "液相色谱仪", "可燃气体检测仪", "溶解氧测定仪", "浊度仪",
      "水分测定仪", "原子吸收分光光度计", "自动电位滴定仪"},
     {"0~14pH", "0~100mS/cm", "0~100%LEL", "0~200NTU"}, {"0.01级", "1.0级", "±3%FS", "±0.1%"}},
    {"测绘仪器", "几何量", "CH",
     {"全站仪", "水准仪", "经纬仪", "卫星定位接收机", "激光垂准仪", "水准标尺", "手持测距仪",
      "激光扫平仪", "坡度仪", "铟钢尺"},
     {"0~3000m", "0~100m", "360°", "0~3m"}, {"2″", "DS3", "±(2mm+2ppm)", "±1.5mm"}},
    {"声学振动仪器", "声学", "SX",
     {"声级计", "振动测量仪", "声校准器", "超声波测厚仪", "超声波探伤仪", "噪声频谱分析仪",
      "加速度传感器", "数字转速表", "便携式测振仪", "噪声剂量计"},
     {"30~130dB", "0.1~199.9mm/s", "1.2~225mm", "2.5~99999r/min"}, {"1级", "2级", "±0.1mm", "±5%"}},
    {"其他通用计量器具", "其他", "TY",
     {"秒表", "电子计时器", "电磁流量计", "冷水水表", "膜式燃气表", "风速仪", "粉尘检测仪",
      "空盒气压表", "涂层测厚仪", "表面粗糙度仪"},
     {"0~24h", "DN50", "0~30m/s", "0~1250μm"}, {"0.1s", "2级", "±3%", "±(3%+1μm)"}},
};

// Used in two ways: fillDictionaries() writes the whole list as a dictionary table, and
// Instrument::dept is an index into it. Names on instruments, repairs and registrations thus match
// a dictionary row.
const char *const Departments[] = {"质量管理部", "计量中心", "生产一车间", "生产二车间", "生产三车间",
                                   "研发中心", "设备动力部", "仓储物流部", "理化检测室", "安全环保部",
                                   "工程技术部", "采购部"};
// Picked by dept % 3 with the 3 written out, so the array must keep at least three entries, and a
// fourth would not be used until that divisor changes too. The same holds for Grades, Requirements
// and MaintenanceKinds, which are picked by model % 3.
const char *const Managers[] = {"计量中心", "设备动力部", "质量管理部"};
const char *const People[] = {"张伟", "王芳", "李娜", "刘洋", "陈杰", "杨静", "赵磊", "黄敏",
                              "周强", "吴婷", "徐斌", "孙丽", "马超", "朱红", "胡军", "郭鹏"};
const char *const Bodies[] = {"省计量科学研究院", "市计量检定测试所", "本公司计量室",
                              "区质量技术监督局计量所", "省电力科学研究院计量中心"};
// Makers and Brands are read with the same index in fillInstruments(), so the two lists must stay
// the same length and in the same order.
const char *const Makers[] = {"东方精密仪器厂", "华北电子仪表有限公司", "江南量具刃具厂", "中原压力表厂",
                              "西部光电科技有限公司", "海天测绘仪器有限公司", "宏远分析仪器有限公司",
                              "长城衡器厂", "星海声学仪器公司", "恒准测控技术有限公司"};
const char *const Brands[] = {"东方", "华仪", "江南", "中原", "西光", "海天", "宏远", "长城", "星海", "恒准"};
const char *const Grades[] = {"A类", "B类", "C类"};
const char *const Requirements[] = {"强制检定", "非强制检定", "校准"};
const char *const MaintenanceKinds[] = {"日常保养", "一级保养", "二级保养"};
const char *const Faults[] = {"显示不稳定", "按键失灵", "指针卡滞", "读数超差", "电池仓腐蚀", "外壳破损",
                              "无法开机", "传感器损坏"};
const char *const Repairs[] = {"更换显示屏", "更换按键板", "清洗调校", "更换传感器", "更换电源模块",
                               "重新校准零点"};
const char *const Projects[] = {"年度设备检修", "新产品试制", "生产线改造", "来料检验", "外部审核准备",
                                "工艺验证"};
const char *const Documents[] = {"使用说明书", "合格证", "出厂检定证书", "装箱单", "保修卡", "软件光盘"};
const char *const Accessories[] = {"测试表笔", "电源适配器", "温度探头", "压力传感器", "标准砝码盒",
                                   "三脚架", "棱镜", "数据线", "充电电池组", "校准夹具"};

struct StateShare {
    const char *name;   // nullptr: no state entered
    // The shares of States must add up to 1000. planInstruments() subtracts them one after another
    // from a roll of 0 to 999 and has no other stop, so a smaller sum would let it run past the
    // end of the array.
    int perMille;
};
// Positions matter as well as names: fillStopUse() looks for indexes 1 and 2, fillScrapping() for
// 3 and 4, and fillInstruments() treats 6 specially. Add new states behind these, and take their
// share from another entry.
const StateShare States[] = {{"在用", 860}, {"停用", 40}, {"封存", 30}, {"报废", 20}, {"待报废", 10},
                             {"丢失", 5}, {"无需再检定", 10}, {"降级使用", 15}, {nullptr, 10}};

// The array is taken by reference, so its length is known at compile time, and passing a plain
// pointer fails to compile instead of giving a wrong count.
template <typename T, size_t N> constexpr int countOf(const T (&)[N]) { return int(N); }

// ---------------------------------------------------------------------------------------------

class Random {
public:
    // The C++ standard fixes the number sequence of mt19937_64 for a given seed, and the methods
    // below use plain arithmetic on it. The standard distributions are free to differ between
    // libraries; this arithmetic gives the same values everywhere.
    explicit Random(uint64_t seed) : m_gen(seed) {}
    // Gives 0 to n - 1. For n of 1 or less the answer is 0 and no number is drawn, so an empty
    // range neither divides by zero nor moves the sequence on.
    int below(int n) { return n <= 1 ? 0 : int(m_gen() % uint64_t(n)); }
    // A range with hi below lo gives lo, since below() answers 0 for it. between(31, 60) is 31 +
    // below(30), so both ends can come up.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }   // inclusive
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 1 / 2^53. The
    // result can be 0 but never reaches 1.
    double unit() { return double(m_gen() >> 11) * (1.0 / 9007199254740992.0); }
    // As unit() stays below 1, a p of 0 never succeeds and a p of 1 always does.
    bool chance(double p) { return unit() < p; }
    // Returns a reference to the array slot itself. For the word lists this means the same pointer
    // each time a word is picked, which is what Words uses as its key.
    template <typename T, size_t N> const T &pick(const T (&a)[N]) { return a[below(int(N))]; }

private:
    std::mt19937_64 m_gen;
};

// Text pools: each word is one shared QString, so a value costs a reference, not a copy.
class Words {
public:
    // The key is the address, not the text. Pass only strings that live for the whole run, such as
    // the literals in the word lists: a reused buffer would get back the text it held the first
    // time. Equal literals at two addresses merely take two entries. The returned reference points
    // into the map, and a later insertion may move it, so copy it at once, as Seeder::w() does.
    const QString &operator()(const char *s)
    {
        auto it = m_map.find(s);
        if (it == m_map.end())
            it = m_map.insert(s, QString::fromUtf8(s));
        return *it;
    }

private:
    QHash<const char *, QString> m_map;
};

// Dates as stored ("yyyy-MM-dd HH:mm:ss" text), formatted once per day.
class DateTexts {
public:
    // An invalid date becomes a null QVariant and is stored as NULL. Callers rely on this for
    // instruments that have no calibration date.
    QVariant operator()(const QDate &d)
    {
        if (!d.isValid())
            return QVariant();
        // The Julian day number identifies a calendar day, so rows that share a day share one
        // formatted string.
        auto it = m_map.find(d.toJulianDay());
        if (it == m_map.end())
            it = m_map.insert(d.toJulianDay(), dbDateText(d));
        return *it;
    }

private:
    QHash<qint64, QString> m_map;
};

// Multi-row INSERT through one prepared statement per batch size; throws DbError on failure.
class Bulk {
public:
    // The table must exist already, because the full-size statement is prepared here. The column
    // list must not be empty, as its size is a divisor below.
    Bulk(QSqlDatabase db, const QString &table, const QStringList &columns)
        : m_db(db), m_table(table), m_columns(columns), m_full(db)
    {
        // SQLite's oldest limit is 999 bound values; PostgreSQL takes far more, but very long
        // statements stop paying off.
        const int maxValues = Db::isPostgres(db) ? 6000 : 999;
        // Whole rows only: the 45 columns of the instrument table give 999 / 45 = 22 rows per
        // statement on SQLite and 6000 / 45 = 133 on PostgreSQL. A 12-column table gives 83 on
        // SQLite, and on PostgreSQL 500, which is cut to 250. The lower bound of 1 covers a table
        // with more columns than the limit.
        m_rowsPerStatement = std::clamp(maxValues / int(columns.size()), 1, 250);
        prepare(m_full, m_rowsPerStatement);
        m_values.reserve(size_t(m_rowsPerStatement) * size_t(columns.size()));
    }

    // Queues one row and writes the batch when it is full. The last, partly filled batch stays in
    // memory until flush() is called: there is no destructor that writes it, so every user must
    // end with flush().
    void row(std::initializer_list<QVariant> values)
    {
        // The values are kept in one flat list, so one value too many or too few would shift every
        // later row of the batch into the wrong columns. The check covers the number of values,
        // not their order; that must follow the column list by hand.
        if (int(values.size()) != m_columns.size())
            throw std::logic_error("bulk insert into " + m_table.toStdString() + ": wrong number of values");
        m_values.insert(m_values.end(), values.begin(), values.end());
        if (++m_pending == m_rowsPerStatement)
            flush();
    }

    // Writes what is queued. With 100 instruments on SQLite, row() has sent four batches of 22,
    // and the closing call sends the remaining 12.
    void flush()
    {
        // A second call, or a call for a table that got no rows, must do nothing, since an INSERT
        // with an empty VALUES list is not valid SQL.
        if (m_pending == 0)
            return;
        QSqlQuery tail(m_db);
        QSqlQuery *q = &m_full;
        // The number of placeholders is fixed when a statement is prepared, so a short batch needs
        // a statement of its own. It is built at most once per table as long as flush() is called
        // only at the end.
        if (m_pending < m_rowsPerStatement) {
            prepare(tail, m_pending);
            q = &tail;
        }
        // Placeholders are numbered across the whole statement: the value of row r and column c
        // sits at r * columns + c, the same order in which row() appended it.
        for (int i = 0; i < int(m_values.size()); ++i)
            q->bindValue(i, m_values[size_t(i)]);
        if (!q->exec())
            throw DbError(q->lastError().driverText() + QStringLiteral(": ") + q->lastError().databaseText(),
                          q->lastError().nativeErrorCode(), QStringLiteral("INSERT INTO ") + m_table);
        // Reached only after a successful insert; a failure throws with the batch still counted as
        // pending. Clearing the vector keeps its memory for the next batch.
        m_total += m_pending;
        m_pending = 0;
        m_values.clear();
    }

    // Counts queued rows too, so the number does not depend on whether the last batch has been
    // written yet.
    qint64 total() const { return m_total + m_pending; }

private:
    // Builds, for two rows of two columns, "INSERT INTO T (A,B) VALUES (?,?),(?,?)". Table and
    // column names go into the text as they are, without quoting, so they must be constants from
    // the program.
    void prepare(QSqlQuery &q, int rows)
    {
        QString one = QStringLiteral("(");
        for (int i = 0; i < m_columns.size(); ++i)
            one += i ? QStringLiteral(",?") : QStringLiteral("?");
        one += QLatin1Char(')');
        QString text = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + m_columns.join(QLatin1Char(','))
                       + QStringLiteral(") VALUES ");
        for (int r = 0; r < rows; ++r) {
            if (r)
                text += QLatin1Char(',');
            text += one;
        }
        if (!q.prepare(text))
            throw DbError(q.lastError().driverText() + QStringLiteral(": ") + q.lastError().databaseText(),
                          q.lastError().nativeErrorCode(), QStringLiteral("INSERT INTO ") + m_table);
    }

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    // Prepared once in the constructor and run again for every full batch, so the database parses
    // the long statement a single time.
    QSqlQuery m_full;
    int m_rowsPerStatement = 1;
    int m_pending = 0;
    qint64 m_total = 0;
    // Values of the pending rows, one row after the other; its size is m_pending times the number
    // of columns.
    std::vector<QVariant> m_values;
};

// Names are not trimmed, so the list must be written without spaces around the commas.
QStringList cols(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Share i of `total` spread evenly over n owners; the shares add up to total exactly.
int share(qint64 total, int n, int i)
{
    // Some callers spread rows over a list of owners that can be empty; they get 0 instead of a
    // division by zero.
    if (n <= 0)
        return 0;
    // Everyone gets q, and r owners get one more. With total 10 and n 4, q is 2 and r is 2, and
    // the shares are 2, 3, 2, 3.
    const qint64 q = total / n, r = total % n;
    // The extra row is given where i * r / n steps up to the next whole number, which scatters the
    // extras over the list instead of giving them to the first r owners. Summed over all i the
    // differences cancel down to r, so nothing is lost to rounding. The result depends on the
    // arguments alone, so two methods asking with the same arguments agree.
    return int(q + ((qint64(i) + 1) * r / n - qint64(i) * r / n));
}

// ---------------------------------------------------------------------------------------------

struct Instrument {
    // Counts from 1 and is always the position in m_inst plus 1. Several fill methods go from one
    // to the other by that rule, so the vector must not be sorted or thinned out after planning.
    int bianHao = 0;
    int top = 0, leaf = 0;     // Tops[top].leaves[leaf]
    int catalogId = 0;
    int state = 0;             // index into States
    int dept = 0;
    // A number from 100 to 999. Besides the model text it selects range, accuracy, grade, testing
    // body and cabinet, so these values hang together without further random draws.
    int model = 0;
    // Cycles in months. For heCha and baoYang, 0 means that the instrument has no such cycle; it
    // then gets no rows of that kind.
    qint8 cycle = 12, heCha = 0, baoYang = 0;
    // lastCal stays invalid for an instrument without calibration rows. The dates lastHeCha and
    // lastBaoYang are not planned ahead but set by the methods that write those rows.
    QDate lastCal, lastHeCha, lastBaoYang, bought;
};

struct Accessory {
    int bianHao = 0;
    // The bianHao of the instrument the accessory belongs to.
    int sbbh = 0;
    qint8 cycle = 0;           // 0: none entered
};

class Seeder {
public:
    // lines >= 0: that many registration lines besides the details.
    Seeder(QSqlDatabase db, int instruments, qint64 details, qint64 lines = -1, int standards = 0, qint64 documents = 0,
           int certificates = 0)
        : m_db(db), m_pg(Db::isPostgres(db)), m_n(instruments), m_details(details), m_linesWanted(lines), m_standards(standards),
          m_certificates(certificates), m_documents(documents), m_rnd(20240611), m_today(QDate::currentDate())
    {
    }

    void run();

private:
    // A null pointer becomes a null QVariant, which is stored as NULL, instead of an empty text.
    QVariant w(const char *s) { return s ? QVariant(m_words(s)) : QVariant(); }
    QVariant date(const QDate &d) { return m_dates(d); }
    QVariant person() { return w(m_rnd.pick(People)); }
    QVariant dept() { return w(m_rnd.pick(Departments)); }
    // Days from today of a next-due date: some hundreds per 100,000 fall within the reminder
    // window, a few are overdue, the rest lie ahead within one cycle.
    int dueOffset(int cycleMonths);
    // Works backwards from a due date to the event it follows from. With minusOneDay it inverts
    // "last date plus cycle, less one day": due plus one day, minus the months. Without it, the
    // inverse is simply due minus the months. Qt moves a day that the target month lacks to that
    // month's last day, so a due date on the 31st may come out a few days off when reckoned
    // forward again.
    QDate lastFromDue(int offset, int months, bool minusOneDay)
    {
        QDate due = m_today.addDays(offset);
        if (minusOneDay)
            due = due.addDays(1);
        return due.addMonths(-months);
    }
    void inTransaction(const char *what, bool detail, const std::function<qint64()> &fill);

    void planInstruments();
    qint64 fillCategories();
    qint64 fillDictionaries();
    qint64 fillInstruments();
    qint64 fillCalibrations();
    qint64 fillUseAndReturn();
    qint64 fillRepairs();
    qint64 fillMaintenance();
    qint64 fillInterimChecks();
    qint64 fillDocuments();
    qint64 fillAccessories();
    qint64 fillAccessoryCalibrations();
    qint64 fillStopUse();
    qint64 fillScrapping();
    qint64 fillFiles();
    qint64 fillRegistrations();
    qint64 fillRepairRequests();
    qint64 fillStandardCategories();
    qint64 fillStandards();
    qint64 fillStandardHistory();
    qint64 fillStandardFiles();
    qint64 fillCertificateCategories();
    qint64 fillCertificates();
    qint64 fillCertificateHistory();
    qint64 fillCertificateFiles();
    qint64 fillDocumentStore();
    void fixSequences();

    QSqlDatabase m_db;
    bool m_pg;
    int m_n;
    qint64 m_details;
    // Below 0 the registration lines are a share of m_details; from 0 up they are an exact number
    // on top of it.
    qint64 m_linesWanted;
    int m_standards;
    int m_certificates;
    qint64 m_documents;   // files of the document store
    // One generator serves the planning and all fill methods, so every draw shifts those after it.
    // Adding a draw or reordering the steps in run() changes the data of everything that follows,
    // even with the same seed.
    Random m_rnd;
    Words m_words;
    DateTexts m_dates;
    // Read once, so a run that passes midnight still reckons all its dates from the same day. It
    // also means that runs on different days give different dates.
    QDate m_today;

    // How many detail rows each kind gets (per mille of --details).
    qint64 m_cal = 0, m_use = 0, m_ret = 0, m_repair = 0, m_maint = 0, m_heCha = 0, m_docs = 0, m_acc = 0,
           m_accCal = 0, m_stop = 0, m_scrap = 0, m_files = 0, m_regHeaders = 0, m_regLines = 0, m_requests = 0;

    std::vector<Instrument> m_inst;
    // Filled by fillAccessories() and read by fillAccessoryCalibrations(), so the first must run
    // before the second.
    std::vector<Accessory> m_accs;
    int m_bigCatalog = 0;
    int m_bigCount = 0;
    // The highest calibration key, with keys running from 1 without gaps. fillFiles() relies on
    // that to choose an existing calibration without asking the database.
    qint64 m_calRows = 0;
    qint64 m_rows = 0;          // categories, dictionaries, instruments
    qint64 m_detailRows = 0;
};

int Seeder::dueOffset(int cycleMonths)
{
    // One draw picks the group and a second one the day: 0.6 percent fall due in 0 to 30 days, 3
    // percent are 1 to 400 days overdue, and the others lie further ahead. Of 100,000 instruments
    // that is about 600 in the first group and 3,000 in the second.
    const double u = m_rnd.unit();
    if (u < 0.006)
        return m_rnd.between(0, 30);
    if (u < 0.036)
        return -m_rnd.between(1, 400);
    // Starts at 31 so that this group does not add to the first one. A 12-month cycle gives 31 to
    // 360 days; the floor of 60 keeps the range valid for a one-month cycle, whose 30 days would
    // end before the start.
    return m_rnd.between(31, std::max(60, cycleMonths * 30));
}

// Runs one fill step in its own transaction and books its rows as detail rows or as other rows.
// The step must return the number of rows it wrote, with its batches flushed, since the commit
// follows directly.
void Seeder::inTransaction(const char *what, bool detail, const std::function<qint64()> &fill)
{
    QElapsedTimer t;
    t.start();
    Transaction tr(m_db);
    // If the step throws, neither the commit nor the row count below is reached, and the exception
    // ends the whole run.
    const qint64 n = fill();
    tr.commit();
    (detail ? m_detailRows : m_rows) += n;
    out(QStringLiteral("  %1 %2 rows, %3 s").arg(QString::fromLatin1(what), -22).arg(n, 9).arg(t.elapsed() / 1000.0, 0, 'f', 1));
}

// Splits the detail rows over the tables, plans the instruments in memory and then writes table by
// table. The order is not free: accessories come before their calibrations and calibrations before
// files, because the later step reads what the earlier one left in m_accs and m_calRows.
void Seeder::run()
{
    // The shares add up to 1000, so a new kind of row has to take its part from another one; with
    // a larger sum the rest added to m_cal below would turn negative.
    const struct { qint64 *n; int perMille; } shares[] = {
        {&m_cal, 300}, {&m_use, 120}, {&m_ret, 80}, {&m_repair, 60}, {&m_maint, 100}, {&m_heCha, 80},
        {&m_docs, 50}, {&m_acc, 50}, {&m_accCal, 80}, {&m_stop, 10}, {&m_scrap, 5}, {&m_files, 10},
        {&m_regHeaders, 11}, {&m_regLines, 34}, {&m_requests, 10}};
    qint64 given = 0;
    for (const auto &s : shares) {
        *s.n = m_details * s.perMille / 1000;
        given += *s.n;
    }
    m_cal += m_details - given;   // rounding rest
    // An explicit number of lines replaces the share without giving anything back, so the detail
    // total then differs from --details.
    if (m_linesWanted >= 0) {
        m_regLines = m_linesWanted;
        // About three lines per registration: 30 lines make 10 registrations. Two lines would
        // round down to none, so at least one is made.
        m_regHeaders = m_linesWanted == 0 ? 0 : std::max<qint64>(1, m_linesWanted / 3);
    }
    // A line cannot stand without a registration. With 50 details the shares give one line and no
    // registration, so one is added and taken from the calibrations to keep the sum.
    if (m_regLines > 0 && m_regHeaders == 0)
        m_regHeaders = 1, m_cal = std::max<qint64>(0, m_cal - 1);
    if (m_regHeaders > 0 && m_regLines == 0)
        m_regLines = 1, m_cal = std::max<qint64>(0, m_cal - 1);
    // All these rows belong to an instrument, and fillRepairRequests() picks from m_inst without
    // checking that it holds one. Standards, certificates and documents do not depend on
    // instruments and are still written.
    if (m_n == 0) {
        m_cal = m_use = m_ret = m_repair = m_maint = m_heCha = m_docs = m_acc = m_accCal = 0;
        m_stop = m_scrap = m_files = m_regHeaders = m_regLines = m_requests = 0;
    }
    // With very few details, 15 for example, accessories round down to 0 while their calibrations
    // get 1, which would have nothing to belong to.
    if (m_acc == 0)
        m_accCal = 0;

    // Must follow the sharing above, because the plan uses m_cal to decide which instruments have
    // a last calibration date. The timer starts afterwards, so planning is not part of the
    // reported load time.
    planInstruments();
    QElapsedTimer total;
    total.start();
    inTransaction("J_YiQiType", false, [this] { return fillCategories(); });
    inTransaction("dictionaries", false, [this] { return fillDictionaries(); });
    inTransaction("D_YiQiSheBei", false, [this] { return fillInstruments(); });
    inTransaction("C_JianDingRiQi", true, [this] { return fillCalibrations(); });
    inTransaction("C_JieYongJiLv", true, [this] { return fillUseAndReturn(); });
    inTransaction("C_WeiXiuJiLv", true, [this] { return fillRepairs(); });
    inTransaction("C_BaoYangJiLu", true, [this] { return fillMaintenance(); });
    inTransaction("C_HeChaJiLu", true, [this] { return fillInterimChecks(); });
    inTransaction("C_SuiJiZiLiao", true, [this] { return fillDocuments(); });
    inTransaction("C_FuJian", true, [this] { return fillAccessories(); });
    inTransaction("C_F_JianDingRiQi", true, [this] { return fillAccessoryCalibrations(); });
    inTransaction("C_TingYongJiLv", true, [this] { return fillStopUse(); });
    inTransaction("C_BaoFeiJiLv", true, [this] { return fillScrapping(); });
    inTransaction("JianDingRiQi_File", true, [this] { return fillFiles(); });
    inTransaction("D_ChuRuKuDengJi+lines", true, [this] { return fillRegistrations(); });
    inTransaction("T_BaoXiuJiLu", true, [this] { return fillRepairRequests(); });
    if (m_standards > 0) {
        inTransaction("J_BiaoZhunType", false, [this] { return fillStandardCategories(); });
        inTransaction("D_BiaoZhunInfo", false, [this] { return fillStandards(); });
        inTransaction("C_BiaoZhun_JiLu", true, [this] { return fillStandardHistory(); });
        inTransaction("C_BiaoZhun_File", true, [this] { return fillStandardFiles(); });
    }
    if (m_certificates > 0) {
        inTransaction("J_ZhengShuType", false, [this] { return fillCertificateCategories(); });
        inTransaction("D_ZhengShuInfo", false, [this] { return fillCertificates(); });
        inTransaction("C_ZhengShu_JiLu", true, [this] { return fillCertificateHistory(); });
        inTransaction("C_ZhengShu_File", true, [this] { return fillCertificateFiles(); });
    }
    if (m_documents > 0)
        inTransaction("Experience_File", true, [this] { return fillDocumentStore(); });
    // Taken here so that the sequence update and the ANALYZE step do not count as loading.
    const double loadSeconds = total.elapsed() / 1000.0;

    if (m_pg)
        fixSequences();
    QElapsedTimer t;
    t.start();
    // PostgreSQL: VACUUM too, so the visibility map lets the views' index-only scans skip the
    // heap, as they do on a database autovacuum has been through.
    const QString analyze = m_pg ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE");
    // Runs outside inTransaction() because PostgreSQL refuses VACUUM inside a transaction block,
    // and after the loading so that the planner's statistics describe the full tables.
    Sql(m_db).exec(analyze);
    out(QStringLiteral("  %1 %2 s").arg(analyze).arg(t.elapsed() / 1000.0, 0, 'f', 1));

    out(QStringLiteral("instruments %1, detail rows %2, all rows %3, loaded in %4 s")
            .arg(m_n).arg(m_detailRows).arg(m_rows + m_detailRows).arg(loadSeconds, 0, 'f', 1));
    // A register of fewer than 10 instruments has no big category, so there is nothing to
    // announce.
    if (m_bigCount > 0)
        out(QStringLiteral("big category: CatalogID %1 (%2 / %3), %4 instruments")
                .arg(m_bigCatalog)
                .arg(QString::fromUtf8(Tops[0].name), QString::fromUtf8(Tops[0].leaves[0]))
                .arg(m_bigCount));
}

// Ten top categories with ten leaves each: top t has ID t+1, its leaf l has ID 11 + 10t + l.
// The first leaf holds 10,000 instruments (a tenth of a smaller register); the others share the rest.
void Seeder::planInstruments()
{
    m_inst.resize(size_t(m_n));
    // A register of 50,000 gives 5,000, one of 100,000 gives 10,000, and it stays at 10,000 from
    // there on.
    m_bigCount = std::min(10000, m_n / 10);
    m_bigCatalog = 11;
    // Spreads the big category over the whole register instead of putting it in one block of keys.
    // With 1,000,000 instruments the stride is 100, so numbers 100, 200, 300 and so on belong to
    // it. A count of 0 gives stride 0, which switches this off and avoids the division.
    const int stride = m_bigCount > 0 ? m_n / m_bigCount : 0;
    int big = 0;
    for (int i = 0; i < m_n; ++i) {
        Instrument &in = m_inst[size_t(i)];
        in.bianHao = i + 1;
        // The stride is rounded down, so there can be more candidates than wanted: 105,000
        // instruments give stride 10 and 10,500 candidates. The count stops at 10,000, and the
        // remaining candidates get an ordinary category.
        if (stride > 0 && (i + 1) % stride == 0 && big < m_bigCount) {
            in.top = 0;
            in.leaf = 0;
            ++big;
        } else {
            // Draws 1 to 99, where 0 would be the big leaf. The tens digit is the top category and
            // the units digit the leaf: 47 means top 4, leaf 7 and so category ID 58.
            const int other = 1 + m_rnd.below(99);   // any leaf but the big one
            in.top = other / 10;
            in.leaf = other % 10;
        }
        // Must give the same IDs as fillCategories(), which writes the category rows with the same
        // formula.
        in.catalogId = 11 + in.top * 10 + in.leaf;
        int roll = m_rnd.below(1000), s = 0;
        // Walks through the shares until the roll falls inside one. A roll of 905 leaves 45 after
        // the first state and 5 after the second, which is below 30, so the state is index 2.
        while (roll >= States[s].perMille) {
            roll -= States[s].perMille;
            ++s;
        }
        in.state = s;
        in.dept = m_rnd.below(countOf(Departments));
        in.model = m_rnd.between(100, 999);
        static const qint8 cycles[] = {6, 12, 12, 12, 12, 24};
        // The repeated entries act as weights: four in six instruments get 12 months, and 6 and 24
        // months get one in six each.
        in.cycle = cycles[m_rnd.below(6)];
        if (m_rnd.chance(0.3))
            in.heCha = m_rnd.chance(0.5) ? 3 : 6;
        if (m_rnd.chance(0.4)) {
            static const qint8 maint[] = {1, 3, 6};
            in.baoYang = maint[m_rnd.below(3)];
        }
        // At least 60 days back, so the dates reckoned from it in fillInstruments(), such as the
        // start of use up to 30 days later, stay in the past.
        in.bought = m_today.addDays(-m_rnd.between(60, 15 * 365));
    }
    // Only instruments with calibration records get a last calibration date.
    for (int i = 0; i < m_n; ++i) {
        Instrument &in = m_inst[size_t(i)];
        // The same call with the same arguments as in fillCalibrations(), so exactly the
        // instruments that will get calibration rows have a valid lastCal. If one of the two
        // changes, change the other with it, or rows would be reckoned from an invalid date.
        if (share(m_cal, m_n, i) > 0)
            in.lastCal = lastFromDue(dueOffset(in.cycle), in.cycle, true);
    }
}

qint64 Seeder::fillCategories()
{
    Bulk b(m_db, QStringLiteral("J_YiQiType"), cols("ID,ParentID,Name,Del,Stop,YeZi,Position,Operator,AddTime"));
    const QVariant now = date(m_today);
    // The top categories are written first, so a parent row precedes its children. A ParentID of 0
    // marks the top level.
    for (int t = 0; t < 10; ++t)
        b.row({t + 1, 0, w(Tops[t].name), 0, 0, 0, t + 1, w("Admin"), now});
    // Top 4 with leaf 7 gives ID 58 under parent 5. The 100 leaves take the IDs 11 to 110, right
    // behind the ten parents.
    for (int t = 0; t < 10; ++t)
        for (int l = 0; l < 10; ++l)
            b.row({11 + t * 10 + l, t + 1, w(Tops[t].leaves[l]), 0, 0, 1, l + 1, w("Admin"), now});
    // Writes the rows still waiting in the batch. This has to happen inside the fill method,
    // before the commit in inTransaction(); otherwise the tail of the table would be missing
    // although total() counts it.
    b.flush();
    return b.total();
}

qint64 Seeder::fillDictionaries()
{
    Bulk depts(m_db, QStringLiteral("J_ShiYongBuMen"), cols("BuMenMingCheng"));
    for (const char *d : Departments)
        depts.row({w(d)});
    depts.flush();
    Bulk states(m_db, QStringLiteral("J_SheBeiZhuangTai"), cols("SheBeiZhuangTai"));
    // The entry without a name stands for instruments with no state entered and must not become a
    // dictionary row, which leaves eight of the nine.
    for (const StateShare &s : States)
        if (s.name)
            states.row({w(s.name)});
    states.flush();
    return depts.total() + states.total();
}

// Writes the planned instruments in key order. What depends on model, dept and category is
// computed; persons and a few dates and flags are drawn here.
qint64 Seeder::fillInstruments()
{
    Bulk b(m_db, QStringLiteral("D_YiQiSheBei"),
           cols("BianHao,SheBeiBianHao,SheBeiMingCheng,XingHaoGuiGe,LiangCheng,JingDu,JiLiang,ShengChanRiQi,"
                "ShengChanChangJia,ChuChangBianHao,GouRuRiQi,DanJia,ShuLiang,QiYouRiQi,ShiYouBuMen,FangZhiDiDian,"
                "YiQiLeiBie,JiLiangLeiBie,JianDingZhouQi,JianDingRiQi,ZeRenRen,JianDingDanWei,SheBeiZhuangTai,"
                "LuRuYuan,LuRuRiQi,XiaCiJianDingRiQi,JianDingJieGuo,BaoGuanRen,IsNoInfoCar,CunFanWeiZi,"
                "InputPeople,InputDate,CatalogID,GuZiBianHao,SheBeiPinPai,SheBeiDengJi,PeiShuDanWei,IsNoCheck,"
                "ZheJiuNianXian,CanZhiLv,BaoYangZhouQi,BaoYangFangShi,HeChaZhouQi,JianDingYaoQiu,BeiZhu"));
    for (const Instrument &in : m_inst) {
        const TopCategory &top = Tops[in.top];
        // Serves for both maker and brand, so the two belong together on each instrument.
        const int maker = (in.top + in.leaf + in.model) % countOf(Makers);
        // Department 7 and model 123 give building B (7 % 6 = 1), floor 4 (1 + 123 % 5) and
        // cabinet 4 (1 + 123 % 40). Instruments of one department thus share a building.
        const QString place = QStringLiteral("%1栋%2楼%3号柜").arg(QChar(u'A' + in.dept % 6)).arg(1 + in.model % 5).arg(1 + in.model % 40);
        // Keeps the order of a device's life: made 10 to 300 days before the purchase, in use from
        // 0 to 30 days after it.
        const QDate made = in.bought.addDays(-m_rnd.between(10, 300));
        const QDate started = in.bought.addDays(m_rnd.between(0, 30));
        // The values follow the column list above by position, so a column added there needs its
        // value at the same place here. C++ evaluates a braced list from left to right, so the
        // random draws inside it happen in the written order, and moving a value moves its draw as
        // well.
        b.row({in.bianHao,
               QStringLiteral("YQ-%1").arg(in.bianHao, 6, 10, QLatin1Char('0')),
               w(top.leaves[in.leaf]),
               QStringLiteral("%1-%2").arg(QLatin1String(top.modelPrefix)).arg(in.model),
               w(top.ranges[in.model % 4]),
               w(top.accuracies[(in.model / 4) % 4]),
               in.state != 6,
               date(made),
               w(Makers[maker]),
               QStringLiteral("SN%1").arg(20000000 + in.bianHao * 7 % 9999991),
               date(in.bought),
               double(200 + (in.model * 37) % 50000),
               1,
               date(started),
               w(Departments[in.dept]),
               place,
               w(top.name),
               w(top.metrology),
               int(in.cycle),
               date(in.lastCal),
               person(),
               w(Bodies[in.model % countOf(Bodies)]),
               States[in.state].name ? w(States[in.state].name) : QVariant(),
               w("Admin"),
               date(in.bought),
               date(in.lastCal.isValid() ? ComputeNextCalibrationDate(in.lastCal, in.cycle) : QDate()),
               in.lastCal.isValid() ? w("合格") : QVariant(),
               person(),
               m_rnd.chance(0.8),
               place,
               w("Admin"),
               date(in.bought),
               in.catalogId,
               m_rnd.chance(0.7) ? QVariant(QStringLiteral("GZ-%1-%2").arg(in.bought.year()).arg(in.bianHao, 6, 10, QLatin1Char('0'))) : QVariant(),
               w(Brands[maker]),
               w(Grades[in.model % 3]),
               w(Managers[in.dept % 3]),
               false,
               in.model % 3 == 0 ? 5 : 10,
               0.05,
               in.baoYang > 0 ? QVariant(int(in.baoYang)) : QVariant(),
               in.baoYang > 0 ? w(MaintenanceKinds[in.model % 3]) : QVariant(),
               in.heCha > 0 ? QVariant(int(in.heCha)) : QVariant(),
               w(Requirements[in.model % 3]),
               in.model % 25 == 0 ? QVariant(QStringLiteral("随机附带校准软件，使用前预热30分钟")) : QVariant()});
    }
    b.flush();
    return b.total();
}

// Gives each instrument its share of past calibrations, one cycle apart, ending at the lastCal
// that was planned for it.
qint64 Seeder::fillCalibrations()
{
    Bulk b(m_db, QStringLiteral("C_JianDingRiQi"),
           cols("BianHao,SBBH,JianDingRiQi,JianDingDanWei,JianDingJieGuo,JianDingJieLun,ZhengShuBianHao,JianDingRen,"
                "JianDingFeiYong,IsNoBiaoShiFaFang,IsNoJieGuoQueRen,IsNoGuiDang"));
    int key = 0;
    for (int i = 0; i < m_n; ++i) {
        const Instrument &in = m_inst[size_t(i)];
        const int k = share(m_cal, m_n, i);
        // Oldest first, so the latest calibration has the highest key.
        for (int j = k - 1; j >= 0; --j) {
            // Reckoned from the last date each time, not from the neighbouring one, so a shift at
            // the end of a short month does not carry over to the other dates. With a 12-month
            // cycle and k = 3 the rows lie 24, 12 and 0 months before lastCal.
            const QDate d = in.lastCal.addMonths(-j * in.cycle);
            ++key;
            // Only the latest calibration can fail, one time in fifty on average. For older ones
            // the left side already decides, so no random number is drawn.
            const bool pass = j > 0 || m_rnd.below(50) != 0;
            // The last value is true for every row but the latest one, so each calibrated
            // instrument has exactly one row with that flag off.
            b.row({key, in.bianHao, date(d), w(Bodies[(in.model + j) % countOf(Bodies)]), w(pass ? "合格" : "不合格"),
                   w(pass ? "合格" : "降级使用"),
                   QStringLiteral("JD%1-%2").arg(d.year()).arg(key, 7, 10, QLatin1Char('0')), person(),
                   double(80 + (in.model % 12) * 20), true, true, j > 0});
        }
    }
    // Must be set before fillFiles() runs; at 0 all files there would go to instruments.
    m_calRows = key;
    b.flush();
    return b.total();
}

// Writes borrowings and returns into one table, told apart by the third column (1 and 2) and
// numbered by a common key.
qint64 Seeder::fillUseAndReturn()
{
    Bulk b(m_db, QStringLiteral("C_JieYongJiLv"),
           cols("BianHao,SBBH,JiLvType,JieYongRen,JieYongRiQi,GuiHuanRiQi,GuiHuanRen,ZhuangTai,ShuLiang,"
                "JieYongBuMen,JieYongBanZu,JieYongRenGongHao,JieYongLinkmanTel,JieYongJingShouRen,JieYongTianShu,"
                "GuiHuanYanShouRen,GuiHuanZhuangKuang"));
    int key = 0;
    for (int i = 0; i < m_n; ++i) {
        const Instrument &in = m_inst[size_t(i)];
        const int uses = share(m_use, m_n, i), returns = share(m_ret, m_n, i);
        QDate d = in.bought.addDays(m_rnd.between(0, 60));
        // Spaces the events over the time since the purchase: bought 1,000 days ago with 3 uses
        // and 2 returns, the steps are 200 days apart. The inner max avoids dividing by zero for
        // an instrument with neither, the outer one keeps the dates moving when there are more
        // events than days.
        const int span = std::max(1, int(in.bought.daysTo(m_today)) / std::max(1, uses + returns));
        for (int j = 0; j < std::max(uses, returns); ++j) {
            // Drawn once per step, so a return carries the same person, department and number of
            // days as the borrowing of that step.
            const QVariant who = person(), where = dept();
            const int days = m_rnd.between(3, 90);
            if (j < uses) {
                b.row({++key, in.bianHao, 1, who, date(d), QVariant(), QVariant(), w("在用"), 1, where,
                       QStringLiteral("%1班").arg(1 + j % 4), QStringLiteral("G%1").arg(1000 + (in.model + j) % 9000),
                       QStringLiteral("138%1").arg(10000000 + in.bianHao % 89999999), person(), days, QVariant(), QVariant()});
            }
            // The return row repeats the borrowing date next to its own date. A step past the
            // number of returns writes a borrowing only.
            if (j < returns) {
                b.row({++key, in.bianHao, 2, who, date(d), date(d.addDays(days)), who, w("归还"), 1, where, QVariant(),
                       QVariant(), QVariant(), QVariant(), days, person(), w(j % 7 ? "完好" : "外壳轻微磨损")});
            }
            d = d.addDays(span);
        }
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillRepairs()
{
    Bulk b(m_db, QStringLiteral("C_WeiXiuJiLv"),
           cols("BianHao,SBBH,WeiXiuRiQi,SunHuaiYuanYin,ShiYongBuMen,ShiYongRen,WeiXiuNeiRong,WeiXiuDanWei,"
                "WeiXiuFeiYong,WeiXiuJieGuo,WeiXiuCiShu,BaoXiuRiQi,IsNoBiaoShiFaFang,IsNoGuiDang"));
    int key = 0;
    for (int i = 0; i < m_n; ++i) {
        const Instrument &in = m_inst[size_t(i)];
        const int k = share(m_repair, m_n, i);
        for (int j = 0; j < k; ++j) {
            // Divides the time since the purchase into k + 1 parts and puts a report at each inner
            // boundary: bought 900 days ago with two repairs, the reports fall on days 300 and
            // 600.
            const QDate reported = in.bought.addDays(int(in.bought.daysTo(m_today)) * (j + 1) / (k + 1));
            b.row({++key, in.bianHao, date(reported.addDays(m_rnd.between(1, 20))), w(m_rnd.pick(Faults)),
                   w(Departments[in.dept]), person(), w(m_rnd.pick(Repairs)), w(Makers[in.model % countOf(Makers)]),
                   double(50 + m_rnd.below(40) * 25), w("修复"), j + 1, date(reported), true, true});
        }
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillMaintenance()
{
    Bulk b(m_db, QStringLiteral("C_BaoYangJiLu"),
           cols("BianHao,SBBH,XuHao,BaoYangRiQi,BaoYangNeiRong,BaoYangRen,YanShouRen,sName,ShuLiang,IsNoGuiDang"));
    // Holds positions in m_inst, which is bianHao - 1, unlike the lists in fillStopUse() and
    // fillScrapping(), which hold bianHao itself.
    std::vector<int> owners;
    for (const Instrument &in : m_inst)
        if (in.baoYang > 0)
            owners.push_back(in.bianHao - 1);
    int key = 0;
    for (int o = 0; o < int(owners.size()); ++o) {
        Instrument &in = m_inst[size_t(owners[size_t(o)])];
        // Shared among the instruments with a maintenance cycle, not among all of them, so the
        // planned number is reached in full unless no instrument has such a cycle.
        const int k = share(m_maint, int(owners.size()), o);
        // Leaves before the due date is drawn, so instruments without rows keep an invalid date
        // and use up no random numbers.
        if (k == 0)
            continue;
        in.lastBaoYang = lastFromDue(dueOffset(in.baoYang), in.baoYang, false);
        for (int j = k - 1; j >= 0; --j) {
            const QDate d = in.lastBaoYang.addMonths(-j * in.baoYang);
            // k - j numbers the rows of one instrument 1, 2, 3 from the oldest on. As j counts
            // back from the latest row, the latest and every third one before it get the larger
            // maintenance text.
            b.row({++key, in.bianHao, k - j, date(d), w(j % 3 ? "清洁、检查、紧固" : "更换易损件、润滑、功能检查"),
                   person(), person(), w(Tops[in.top].leaves[in.leaf]), 1, j > 0});
        }
    }
    b.flush();
    return b.total();
}

// Works as fillMaintenance() does, for the instruments with heCha above 0 and with that cycle.
qint64 Seeder::fillInterimChecks()
{
    Bulk b(m_db, QStringLiteral("C_HeChaJiLu"),
           cols("BianHao,SBBH,HeChaRiQi,HeChaDanWei,HeChaJieGuo,HeChaRen,ZhengShuBianHao,IsNoJieGuoQueRen,"
                "IsNoBiaoShiFaFang,IsNoGuiDang"));
    std::vector<int> owners;
    for (const Instrument &in : m_inst)
        if (in.heCha > 0)
            owners.push_back(in.bianHao - 1);
    int key = 0;
    for (int o = 0; o < int(owners.size()); ++o) {
        Instrument &in = m_inst[size_t(owners[size_t(o)])];
        const int k = share(m_heCha, int(owners.size()), o);
        if (k == 0)
            continue;
        // Passes false, so the due date is the last check plus the full cycle, without the day
        // less that planInstruments() uses for calibrations.
        in.lastHeCha = lastFromDue(dueOffset(in.heCha), in.heCha, false);
        for (int j = k - 1; j >= 0; --j) {
            const QDate d = in.lastHeCha.addMonths(-j * in.heCha);
            // ++key stands first in the list and is therefore evaluated before the certificate
            // number, which so carries the key of its own row.
            b.row({++key, in.bianHao, date(d), w("本公司计量室"), w("合格"), person(),
                   QStringLiteral("HC%1-%2").arg(d.year()).arg(key, 7, 10, QLatin1Char('0')), true, true, j > 0});
        }
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillDocuments()
{
    Bulk b(m_db, QStringLiteral("C_SuiJiZiLiao"), cols("BianHao,SBBH,XuHao,sName,ShuLiang,IsNoGuiDang"));
    int key = 0;
    for (int i = 0; i < m_n; ++i) {
        // The kind of document starts at a different place for each instrument and moves on with
        // j, so up to six documents of one instrument are all different.
        const int k = share(m_docs, m_n, i);
        for (int j = 0; j < k; ++j)
            b.row({++key, i + 1, j + 1, w(Documents[(i + j) % countOf(Documents)]), 1, true});
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillAccessories()
{
    Bulk b(m_db, QStringLiteral("C_FuJian"),
           cols("BianHao,SBBH,XuHao,sName,XingHao,ShuLiang,ChuChangBianHao,ChangJia,JianDingZhouQi,IsNoGuiDang"));
    int key = 0;
    // Accessory rows are kept in memory as well as written, because their calibrations need key
    // and cycle later.
    m_accs.reserve(size_t(m_acc));
    for (int i = 0; i < m_n; ++i) {
        const Instrument &in = m_inst[size_t(i)];
        const int k = share(m_acc, m_n, i);
        for (int j = 0; j < k; ++j) {
            Accessory a;
            a.bianHao = ++key;
            a.sbbh = in.bianHao;
            // One in ten gets no cycle; of the others seven in ten get 12 months and the rest 24,
            // which makes 63 and 27 percent of the whole.
            a.cycle = m_rnd.below(10) == 0 ? 0 : (m_rnd.chance(0.7) ? 12 : 24);
            m_accs.push_back(a);
            // The cycle 0 is stored as NULL, not as the number 0.
            b.row({a.bianHao, a.sbbh, j + 1, w(Accessories[(in.top + j) % countOf(Accessories)]),
                   QStringLiteral("FJ-%1").arg(in.model + j), 1, QStringLiteral("F%1").arg(30000000 + key),
                   w(Makers[in.model % countOf(Makers)]), a.cycle > 0 ? QVariant(int(a.cycle)) : QVariant(), true});
        }
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillAccessoryCalibrations()
{
    Bulk b(m_db, QStringLiteral("C_F_JianDingRiQi"),
           cols("BianHao,FJBH,JianDingRiQi,JianDingDanWei,JianDingJieGuo,JianDingJieLun,ZhengShuBianHao,JianDingRen,"
                "JianDingFeiYong,IsNoBiaoShiFaFang,IsNoJieGuoQueRen,IsNoGuiDang"));
    int key = 0;
    for (int a = 0; a < int(m_accs.size()); ++a) {
        const Accessory &acc = m_accs[size_t(a)];
        const int k = share(m_accCal, int(m_accs.size()), a);
        if (k == 0)
            continue;
        // An accessory with no cycle entered can still have calibrations; they are spaced as if it
        // were 12 months, since 0 would put them all on one day.
        const int cycle = acc.cycle > 0 ? acc.cycle : 12;
        const QDate last = lastFromDue(dueOffset(cycle), cycle, false);
        for (int j = k - 1; j >= 0; --j) {
            const QDate d = last.addMonths(-j * cycle);
            ++key;
            b.row({key, acc.bianHao, date(d), w(Bodies[(a + j) % countOf(Bodies)]), w("合格"), w("合格"),
                   QStringLiteral("FJ%1-%2").arg(d.year()).arg(key, 7, 10, QLatin1Char('0')), person(), 60.0, true, true,
                   j > 0});
        }
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillStopUse()
{
    Bulk b(m_db, QStringLiteral("C_TingYongJiLv"),
           cols("BianHao,SBBH,ShenQingRiQi,ShenQingRen,IsNoPiFu,TingYongRiQi,HuiFuShiYongRiQi,IsNoGuiDang,BeiZhu"));
    std::vector<int> owners;
    for (const Instrument &in : m_inst)
        if (in.state == 1 || in.state == 2)   // 停用, 封存
            owners.push_back(in.bianHao);
    // A small register may have no instrument in these states. The planned rows then go to any
    // instrument, so that the table still gets its number of rows. fillScrapping() does the same.
    if (owners.empty())
        for (const Instrument &in : m_inst)
            owners.push_back(in.bianHao);
    int key = 0;
    for (int o = 0; o < int(owners.size()); ++o) {
        const int k = share(m_stop, int(owners.size()), o);
        for (int j = 0; j < k; ++j) {
            const QDate asked = m_today.addDays(-m_rnd.between(10, 1500));
            // All rows of an instrument but the last one written carry a date of resumed use; the
            // last one leaves it NULL.
            const bool resumed = j + 1 < k;
            b.row({++key, owners[size_t(o)], date(asked), person(), true, date(asked.addDays(3)),
                   resumed ? date(asked.addDays(m_rnd.between(30, 200))) : QVariant(), true,
                   w(resumed ? "维修后恢复使用" : "项目暂停，设备封存")});
        }
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillScrapping()
{
    Bulk b(m_db, QStringLiteral("C_BaoFeiJiLv"),
           cols("BianHao,SBBH,ShenQingRiQi,ShenQingRen,IsNoPiFu,BaoFeiRiQi,IsNoGuiDang,BeiZhu"));
    std::vector<int> owners;
    for (const Instrument &in : m_inst)
        if (in.state == 3 || in.state == 4)   // 报废, 待报废
            owners.push_back(in.bianHao);
    if (owners.empty())
        for (const Instrument &in : m_inst)
            owners.push_back(in.bianHao);
    int key = 0;
    for (int o = 0; o < int(owners.size()); ++o) {
        const int k = share(m_scrap, int(owners.size()), o);
        for (int j = 0; j < k; ++j) {
            const QDate asked = m_today.addDays(-m_rnd.between(5, 900));
            // Taken from the instrument's state so that both tables tell the same story: with
            // state 3 the scrapping is approved and dated 15 days after the request. State 4, or
            // an instrument from the fallback list, leaves the request open without a date.
            const bool done = m_inst[size_t(owners[size_t(o)] - 1)].state == 3;
            b.row({++key, owners[size_t(o)], date(asked), person(), done, done ? date(asked.addDays(15)) : QVariant(),
                   done, w("超过使用年限，修复价值低")});
        }
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillFiles()
{
    Bulk b(m_db, QStringLiteral("JianDingRiQi_File"),
           cols("FileID,CatalogID,FileType,FileName,FileExt,FileContent,Operator,AddTime"));
    // A small stand-in for a scanned certificate: the register only lists the files.
    QByteArray content("%PDF-1.4\n% bench\n");
    content += QByteArray(480, 'x');
    content += "\n%%EOF\n";
    int key = 0;
    for (qint64 f = 0; f < m_files; ++f) {
        // Two files in three belong to a calibration and the third to an instrument. Without any
        // calibration rows all of them go to instruments.
        const bool ofCalibration = m_calRows > 0 && f % 3 != 0;
        // Multiplying by a large prime before the remainder scatters the files over the keys
        // instead of starting with the first ones. With 300 calibrations, file 1 goes to key 120
        // (7919 % 300 = 119) and file 2 to key 239. The 1 added in front keeps the result within
        // the keys, which begin at 1.
        const qint64 owner = ofCalibration ? 1 + (f * 7919) % m_calRows : 1 + (f * 104729) % std::max(1, m_n);
        // The third column tells which kind of key the second one holds: 1 for a calibration, 2
        // for an instrument.
        b.row({++key, owner, ofCalibration ? 1 : 2,
               ofCalibration ? QStringLiteral("检定证书_%1.pdf").arg(owner) : QStringLiteral("仪器照片_%1.jpg").arg(owner),
               ofCalibration ? QStringLiteral(".pdf") : QStringLiteral(".jpg"), content, w("Admin"), date(m_today.addDays(-int(f % 700)))});
    }
    b.flush();
    return b.total();
}

// Writes registrations and their lines together. The two batches fill up at their own pace, so
// lines can reach the database before their registration does; both are complete only after the
// two flushes at the end, within the same transaction.
qint64 Seeder::fillRegistrations()
{
    Bulk h(m_db, QStringLiteral("D_ChuRuKuDengJi"),
           cols("ChuRuKuDengJiID,DengJiNum,DengJiRiQi,ProjectNum,ProjectName,JieYongBuMen,JieYongRen,JieYongLinkmanTel,"
                "ZeRenRen,JingShouRen,BuMenFuZeRen,InputPeople,InputDate"));
    Bulk l(m_db, QStringLiteral("C_ChuRuKuJiLu"),
           cols("ChuRuKuJiLuID,ChuRuKuDengJiID,SheBeiBianHao,LingYongRiQi,LingYongWeiZhi,GuiHuanRiQi,GuiHuanWeiZhi,"
                "GuiHuanRen,YiQiZhuangTai,InputPeople,InputDate,JieYongBuMen,JieYongRen,JieYongRiQi,GuiHuanYanShouRen,"
                "GuiHuanZhuangKuang"));
    int lineKey = 0;
    // One open line per instrument, as the database's index demands; an instrument already out
    // gives its place to the next one in store; past a fifth of the instruments out, lines are returned ones.
    std::vector<bool> out(size_t(std::max(1, m_n)) + 1, false);
    // Number of true entries in the list above, which is indexed by the instrument number itself
    // and therefore has one unused slot at 0.
    int outCount = 0;
    for (int r = 0; r < int(m_regHeaders); ++r) {
        // Oldest registration first; the last fifth is still out.
        const QDate d = m_today.addDays(-int((m_regHeaders - r) * 1500 / m_regHeaders));
        // In whole numbers, r / headers >= 4 / 5: of 10 registrations those with r 8 and 9 are
        // still out.
        const bool lineOut = r * 5 >= int(m_regHeaders) * 4;
        const QVariant who = person(), where = dept();
        h.row({r + 1, QStringLiteral("CK%1%2").arg(d.toString(QStringLiteral("yyyyMMdd"))).arg(r + 1, 6, 10, QLatin1Char('0')),
               date(d), QStringLiteral("XM-%1").arg(1000 + r % 500), w(m_rnd.pick(Projects)), where, who,
               QStringLiteral("139%1").arg(10000000 + r), person(), person(), person(), w("Admin"), date(d)});
        const int lines = share(m_regLines, int(m_regHeaders), r);
        for (int j = 0; j < lines; ++j) {
            int sbbh = 1 + m_rnd.below(std::max(1, m_n));
            bool stillOut = lineOut;
            // Besides keeping stock in the store, this limit lets the search below end: with two
            // or more instruments there is always one not out, and with a single one the limit is
            // reached after the first line.
            if (stillOut && outCount >= std::max(1, m_n / 5))   // four in five instruments stay in store
                stillOut = false;
            if (stillOut) {
                // Moves on to the next number and from m_n back to 1 until it finds an instrument
                // that is in store.
                while (out[size_t(sbbh)])
                    sbbh = sbbh % m_n + 1;
                out[size_t(sbbh)] = true;
                ++outCount;
            }
            const QDate back = d.addDays(m_rnd.between(2, 60));
            // An open line has NULL in all columns about the return and 0 as its status; a
            // returned one has them filled and 1.
            l.row({++lineKey, r + 1, sbbh, date(d), w(m_rnd.pick(Departments)), stillOut ? QVariant() : date(back),
                   stillOut ? QVariant() : QVariant(QStringLiteral("仪器库房")), stillOut ? QVariant() : who, stillOut ? 0 : 1,
                   w("Admin"), date(d), where, who, date(d), stillOut ? QVariant() : person(),
                   stillOut ? QVariant() : w("完好")});
        }
    }
    h.flush();
    l.flush();
    return h.total() + l.total();
}

qint64 Seeder::fillRepairRequests()
{
    Bulk b(m_db, QStringLiteral("T_BaoXiuJiLu"),
           cols("BianHao,Sequence,BaoXiuRiQi,SheBeiID,SheBeiBianHao,SheBeiMingCheng,XingHaoGuiGe,BaoXiuBuMen,"
                "BaoXiuRenYuan,SunHuaiYuanYin,TianXieBaoXiuDan,Operator,AddTime"));
    for (int r = 0; r < int(m_requests); ++r) {
        // Needs at least one instrument; run() sets the number of requests to 0 when there is
        // none.
        const Instrument &in = m_inst[size_t(m_rnd.below(m_n))];
        // Runs from 1,000 days ago towards today, so higher keys have later dates. Of 100 requests
        // the first lies 1,000 days back and the last 10.
        const QDate d = m_today.addDays(-int((m_requests - r) * 1000 / m_requests));
        const QVariant who = person();
        b.row({r + 1, r + 1, date(d), in.bianHao, QStringLiteral("YQ-%1").arg(in.bianHao, 6, 10, QLatin1Char('0')),
               w(Tops[in.top].leaves[in.leaf]), QStringLiteral("%1-%2").arg(QLatin1String(Tops[in.top].modelPrefix)).arg(in.model),
               w(Departments[in.dept]), who, w(m_rnd.pick(Faults)), who, w("Admin"), date(d)});
    }
    b.flush();
    return b.total();
}

// The document store: 10 top catalogues of 9 children each (top t has ID t + 1, its child c
// 11 + 9t + c); the first child (ID 11) holds 10,000 files (all of them when fewer), the others
// share the rest. Every file holds 2 KB; every tenth name holds 计划.
qint64 Seeder::fillDocumentStore()
{
    Bulk c(m_db, QStringLiteral("Experience_Catalog"), cols("ID,ParentID,Name,Code"));
    for (int t = 0; t < 10; ++t) {
        c.row({t + 1, 0, QStringLiteral("文件目录%1").arg(t + 1), QString()});
        for (int k = 0; k < 9; ++k)
            c.row({11 + 9 * t + k, t + 1, QStringLiteral("子目录%1-%2").arg(t + 1).arg(k + 1), QString()});
    }
    c.flush();
    Bulk b(m_db, QStringLiteral("Experience_File"), cols("FileID,CatalogID,FileType,FileName,FileExt,FileContent,Operator,AddTime"));
    // Built once and handed to every row; QByteArray shares its data, so a full batch does not
    // hold 2 KB per row.
    const QByteArray content(2048, 'd');
    static const char *const exts[] = {".doc", ".xls", ".pdf", ".docx", ".jpg", ".txt"};
    static const char *const words[] = {"工作计划", "检定规程", "校准报告", "操作手册", "质量记录", "会议纪要", "技术方案",
                                        "设备清单", "培训资料", "年度总结"};
    const qint64 big = std::min<qint64>(10000, m_documents);
    for (qint64 f = 0; f < m_documents; ++f) {
        // The files past the big share go round the other 89 catalogues, 12 to 100: the first goes
        // to 12, the 89th to 100 and the 90th to 12 again.
        const int catalog = f < big ? 11 : 12 + int((f - big) % 89);
        const int kind = int(f % 6);
        // As 7 and 10 have no common factor, ten files in a row use each of the ten words once.
        // The running number at the end keeps the names unique.
        const QString name = QStringLiteral("%1_%2").arg(QString::fromUtf8(words[(f * 7) % 10]), QString::number(f + 1));
        // The catalogue number goes into both the second and the third column. Every second file
        // has no date.
        b.row({f + 1, catalog, catalog, name, QString::fromLatin1(exts[kind]), content, w("Admin"),
               f % 2 ? QVariant() : date(m_today.addDays(-int(f % 900)))});
    }
    b.flush();
    return c.total() + b.total();
}

// Keys were given explicitly; the identity columns must number on from the highest.
// Standards: 1,000 categories (10 top ones with 99 below each); the standards spread evenly over
// the 990 lower ones, with numbers of the usual shapes.
qint64 Seeder::fillStandardCategories()
{
    Bulk b(m_db, QStringLiteral("J_BiaoZhunType"), cols("ID,ParentID,Name,Code"));
    for (int t = 0; t < 10; ++t) {
        b.row({t + 1, 0, QStringLiteral("标准大类%1").arg(t + 1), QString()});
        // The lower categories take the IDs 11 to 1000 without a gap, which fillStandards() relies
        // on when it computes a category from the running number.
        for (int l = 0; l < 99; ++l)
            b.row({11 + t * 99 + l, t + 1, QStringLiteral("标准类别%1-%2").arg(t + 1).arg(l + 1), QString()});
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillStandards()
{
    static const char *const prefixes[] = {"GB/T ", "GB ", "JJG ", "JJF ", "HG/T ", "JB/T ", "Q/ABC ", "gb/t "};
    // The first state is listed three times so that it comes up in three of five draws. The index
    // ranges used with this array and with the prefixes are written as numbers, so they must be
    // changed together with the lists.
    static const char *const states[] = {"现行", "现行", "现行", "即将实施", "已作废"};
    Bulk b(m_db, QStringLiteral("D_BiaoZhunInfo"),
           cols("BiaoZhunID,CatalogID,BiaoZhunBianHao,BiaoZhunName,TechnicStandardState,FaZhengDanWei,YouXiaoRiQi,Operator,AddTime"));
    for (int i = 1; i <= m_standards; ++i) {
        // Puts a number together from prefix, number, in 30 percent of cases a part after a dot,
        // and a year from 1990 to 2024, as in "GB/T 1234.5-2008". Nothing prevents two standards
        // from getting the same one.
        const int n = 1 + int(m_rnd.between(0, 30000));
        QString number = QString::fromLatin1(prefixes[m_rnd.between(0, 7)]) + QString::number(n);
        if (m_rnd.unit() < 0.3)
            number += QLatin1Char('.') + QString::number(m_rnd.between(1, 12));
        number += QLatin1Char('-') + QString::number(1990 + m_rnd.between(0, 34));
        // (i - 1) % 990 goes round the lower categories: standard 1 is in category 11, standard
        // 990 in 1000 and standard 991 in 11 again.
        b.row({i, 11 + (i - 1) % 990, number, QStringLiteral("标准名称%1").arg(i), w(states[m_rnd.between(0, 4)]),
               w("国家标准化管理委员会"), date(m_today.addDays(m_rnd.between(-400, 2000))), w("Admin"), date(m_today)});
    }
    b.flush();
    return b.total();
}

// One row per standard, with the standard's own number as key; the name is built by the same
// pattern as in fillStandards(), so the two must change together.
qint64 Seeder::fillStandardHistory()
{
    Bulk b(m_db, QStringLiteral("C_BiaoZhun_JiLu"), cols("BiaoZhunJiLuID,BiaoZhunID,BiaoZhunName,FaZhengDanWei,Operator"));
    for (int i = 1; i <= m_standards; ++i)
        b.row({i, i, QStringLiteral("标准名称%1").arg(i), w("国家标准化管理委员会"), w("Admin")});
    b.flush();
    return b.total();
}

// Every tenth standard has one file of 16 KiB (a small PDF stand-in).
qint64 Seeder::fillStandardFiles()
{
    QByteArray content("%PDF-1.4\n% bench\n");
    // Fills up to exactly 16,384 bytes: the start has 17 bytes, the closing part 7, which leaves
    // 16,360 for the filler. The 7 has to follow any change of the closing part.
    content += QByteArray(16 * 1024 - content.size() - 7, 'x');
    content += "\n%%EOF\n";
    Bulk b(m_db, QStringLiteral("C_BiaoZhun_File"), cols("FileID,CatalogID,FileType,FileName,FileExt,FileContent,Operator,AddTime"));
    int key = 0;
    // Begins at 10, so 25 standards give files for numbers 10 and 20, and fewer than 10 give none.
    for (int i = 10; i <= m_standards; i += 10)
        b.row({++key, i, i, QStringLiteral("标准文本_%1").arg(i), QStringLiteral(".pdf"), content, w("Admin"), date(m_today)});
    b.flush();
    return b.total();
}

// Certificates: 1,000 categories as the standards have; the certificates spread evenly over the
// 990 lower ones, each number and name unique, validity dates around today.
qint64 Seeder::fillCertificateCategories()
{
    Bulk b(m_db, QStringLiteral("J_ZhengShuType"), cols("ID,ParentID,Name,Code"));
    for (int t = 0; t < 10; ++t) {
        b.row({t + 1, 0, QStringLiteral("证书大类%1").arg(t + 1), QString()});
        for (int l = 0; l < 99; ++l)
            b.row({11 + t * 99 + l, t + 1, QStringLiteral("证书类别%1-%2").arg(t + 1).arg(l + 1), QString()});
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillCertificates()
{
    static const char *const prefixes[] = {"CNAS L", "CMA ", "ZS-", "JL", "cnas-c", "(2024)量认证"};
    static const char *const units[] = {"国家认证认可监督管理委员会", "省市场监督管理局", "中国合格评定国家认可委员会"};
    Bulk b(m_db, QStringLiteral("D_ZhengShuInfo"),
           cols("ZhengShuID,CatalogID,ZhengShuBianHao,ZhengShuName,FaZhengDanWei,FaZhengRiQi,YouXiaoRiQi,Operator,AddTime"));
    // The category is found as for the standards. The prefixes just take turns, and the drawn date
    // is the end of validity, with the issue date three years before it.
    for (int i = 1; i <= m_certificates; ++i) {
        // Unique: the running number follows the prefix.
        const QString number = QString::fromUtf8(prefixes[i % 6]) + QString::number(100000 + i);
        const QDate valid = m_today.addDays(m_rnd.between(-400, 2000));
        b.row({i, 11 + (i - 1) % 990, number, QStringLiteral("证书名称%1").arg(i), w(units[m_rnd.between(0, 2)]),
               date(valid.addYears(-3)), date(valid), w("Admin"), date(m_today)});
    }
    b.flush();
    return b.total();
}

qint64 Seeder::fillCertificateHistory()
{
    Bulk b(m_db, QStringLiteral("C_ZhengShu_JiLu"), cols("ZhengShuJiLuID,ZhengShuID,ZhengShuName,FaZhengDanWei,Operator"));
    // The name pattern matches fillCertificates(), while the issuing body is the same for all rows
    // and need not be the one drawn there.
    for (int i = 1; i <= m_certificates; ++i)
        b.row({i, i, QStringLiteral("证书名称%1").arg(i), w("省市场监督管理局"), w("Admin")});
    b.flush();
    return b.total();
}

// Every tenth certificate has one scanned file of 16 KiB.
qint64 Seeder::fillCertificateFiles()
{
    QByteArray content("%PDF-1.4\n% bench\n");
    content += QByteArray(16 * 1024 - content.size() - 7, 'x');
    content += "\n%%EOF\n";
    Bulk b(m_db, QStringLiteral("C_ZhengShu_File"), cols("FileID,CatalogID,FileType,FileName,FileExt,FileContent,Operator,AddTime"));
    int key = 0;
    for (int i = 10; i <= m_certificates; i += 10)
        b.row({++key, i, i, QStringLiteral("证书扫描_%1").arg(i), QStringLiteral(".pdf"), content, w("Admin"), date(m_today)});
    b.flush();
    return b.total();
}

// Inserting explicit keys does not move the sequence behind a PostgreSQL identity column. Without
// this step the first ordinary insert would start at 1 and collide with a loaded row.
void Seeder::fixSequences()
{
    Sql q(m_db);
    q.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                          "WHERE table_schema = current_schema() AND is_identity = 'YES'"));
    // The names are collected first, so no result set is still being read when the statements
    // below run.
    QList<QPair<QString, QString>> ids;
    while (q.next())
        ids.append({q.value(0).toString(), q.value(1).toString()});
    // With false as its last argument, setval makes the next key exactly the given one: after a
    // highest key of 500 it is 501, and in an empty table 1. The names are used without quotes,
    // which PostgreSQL reads as lower case, so a table or column created with quoted capitals
    // would not be found.
    for (const auto &c : ids) {
        // Names come from the catalogue, not from outside.
        Sql(m_db).exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                      "COALESCE((SELECT MAX(%2) FROM %1), 0) + 1, false)")
                           .arg(c.first, c.second));
    }
}

void usage()
{
    err(QStringLiteral("usage: bench/seed (--sqlite FILE | --pg CONNINFO) [--instruments N] [--details M] [--lines L]\n"
                       "       [--standards S] [--certificates C] [--documents D]\n"
                       "  Creates the schema in a new SQLite file or an empty PostgreSQL database and fills it\n"
                       "  with N instruments (default 100000) and M detail rows (default 1000000); --lines gives\n"
                       "  the registration lines apart from M (L / 3 registrations); --standards S adds S technical\n"
                       "  standards in 1,000 categories, one filing row each, and on every tenth one file of 16 KiB;\n"
                       "  --certificates C the same for certificates (unique numbers and names);\n"
                       "  --documents D files of 2 KB in the document store (catalogue 11 holds 10,000 of them)."));
}

}

// Returns 0 after a finished load or the help text, 1 when the target is refused or loading fails,
// and 2 for wrong arguments, which are all checked before any database is touched.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Target target;
    bool given = false;
    qint64 instruments = 100000, details = 1000000, lines = -1, standards = 0, documents = 0, certificates = 0;
    try {
        const QStringList args = app.arguments();
        for (int i = 1; i < args.size(); ++i) {
            if (takeTarget(args, i, target, given))
                continue;
            const QString &a = args.at(i);
            // An option that takes a value is recognised only when another argument follows. As
            // the last word on the line it falls through to "unknown argument".
            if (a == QLatin1String("--documents") && i + 1 < args.size()) {
                bool ok = false;
                documents = args.at(++i).toLongLong(&ok);
                if (!ok || documents < 0 || documents > 10000000)
                    throw std::invalid_argument("--documents: not a sensible count");
            } else if (a == QLatin1String("--lines") && i + 1 < args.size()) {
                bool ok = false;
                lines = args.at(++i).toLongLong(&ok);
                if (!ok || lines < 0 || lines > 100000000)
                    throw std::invalid_argument("--lines: not a sensible count");
            } else if (a == QLatin1String("--certificates") && i + 1 < args.size()) {
                bool ok = false;
                certificates = args.at(++i).toLongLong(&ok);
                if (!ok || certificates < 0 || certificates > 10000000)
                    throw std::invalid_argument("--certificates: not a sensible count");
            } else if (a == QLatin1String("--standards") && i + 1 < args.size()) {
                bool ok = false;
                standards = args.at(++i).toLongLong(&ok);
                if (!ok || standards < 0 || standards > 10000000)
                    throw std::invalid_argument("--standards: not a sensible count");
            } else if ((a == QLatin1String("--instruments") || a == QLatin1String("--details")) && i + 1 < args.size()) {
                bool ok = false;
                // Instruments are capped at 10 million because the count is passed on as an int;
                // details stay 64-bit and may go up to 1,000 million.
                const qint64 v = args.at(++i).toLongLong(&ok);
                if (!ok || v < 0 || (a == QLatin1String("--instruments") && v > 10000000) || v > 1000000000)
                    throw std::invalid_argument(a.toStdString() + ": not a sensible count");
                (a == QLatin1String("--instruments") ? instruments : details) = v;
            } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
                usage();
                return 0;
            } else {
                throw std::invalid_argument("unknown argument " + a.toStdString());
            }
        }
        if (!given)
            throw std::invalid_argument("give --sqlite FILE or --pg CONNINFO");
    } catch (const std::exception &e) {
        err(QStringLiteral("seed: %1").arg(QString::fromUtf8(e.what())));
        usage();
        return 2;
    }

    // Set only once the file is known not to have existed, so the clean-up at the end can never
    // delete a database that was there before.
    bool created = false;
    try {
        QElapsedTimer t;
        t.start();
        const ConnectionSpec spec = bench::spec(target);
        QSqlDatabase db;
        if (target.dialect == Dialect::Sqlite) {
            if (QFileInfo::exists(target.sqliteFile)) {
                err(QStringLiteral("seed: %1 exists; remove it first (the seeder only fills a new database)")
                        .arg(target.sqliteFile));
                return 1;
            }
            created = true;
            // A file of zero length is a valid empty SQLite database. Creating it here also
            // reports a path that cannot be written before any SQL is run.
            QFile empty(target.sqliteFile);
            if (!empty.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot create " + target.sqliteFile.toStdString());
            empty.close();
            db = Db::open(spec, QString::fromLatin1(ConnName), false);
            // The first schema only: the later steps (indexes, kept due dates and their triggers)
            // are built once over the loaded rows instead of row by row.
            Db::createSchema(db, false);
            // No journal while loading: a failed seed is thrown away, not repaired.
            Sql(db).exec(QStringLiteral("PRAGMA journal_mode = OFF"));
            // SQLite then no longer waits for the disk after writing; a power cut may ruin the
            // file, which matters little while it can be made again.
            Sql(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
            // A negative value is a size in KiB, so this allows 256 MiB of page cache.
            Sql(db).exec(QStringLiteral("PRAGMA cache_size = -262144"));
        } else {
            db = Db::open(spec, QString::fromLatin1(ConnName), false);
            // Looks at the current schema only; tables in other schemas of the database do not
            // count.
            const int tables = Sql::scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                                          "WHERE table_schema = current_schema()"), {}, db).toInt();
            if (tables > 0) {
                err(QStringLiteral("seed: the database already holds %1 tables in its current schema; "
                                   "give an empty database").arg(tables));
                return 1;
            }
            Db::createSchema(db, false);
            // Holds for this session only: a commit returns before its log has reached the disk.
            Sql(db).exec(QStringLiteral("SET synchronous_commit = off"));
        }
        out(QStringLiteral("schema created in %1 s").arg(t.elapsed() / 1000.0, 0, 'f', 1));

        // The casts to int lose nothing, since these three counts were limited to 10 million
        // above. The Seeder is a temporary, so its plan of the instruments is freed before the
        // schema upgrade starts.
        Seeder(db, int(instruments), details, lines, int(standards), documents, int(certificates)).run();

        QElapsedTimer u;
        u.start();
        Db::upgradeSchema(db);
        // The ANALYZE in run() came before the upgrade, so NextDueDate needs statistics of its
        // own.
        Sql(db).exec(target.dialect == Dialect::Postgres ? QStringLiteral("VACUUM ANALYZE NextDueDate")
                                                         : QStringLiteral("ANALYZE NextDueDate"));
        out(QStringLiteral("schema upgraded to version %1 in %2 s").arg(Db::schemaVersion(db)).arg(u.elapsed() / 1000.0, 0, 'f', 1));

        if (target.dialect == Dialect::Sqlite) {
            // Ends the unprotected loading mode. SQLite records WAL in the file, so later
            // connections use it too, whereas synchronous applies to this connection only.
            Sql(db).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            Sql(db).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        }
        out(QStringLiteral("done in %1 s").arg(t.elapsed() / 1000.0, 0, 'f', 1));
    } catch (const std::exception &e) {
        err(QStringLiteral("seed: %1").arg(QString::fromUtf8(e.what())));
        // Closed before the files are removed, because Windows does not delete a file that is
        // still open. A PostgreSQL database is left with whatever was committed before the error
        // and has to be emptied before the next attempt, since the table count above would refuse
        // it.
        Db::close(QString::fromLatin1(ConnName));
        // A half-loaded file (written without a journal) is of no use: take it away.
        if (created)
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(target.sqliteFile + QLatin1String(suffix));
        return 1;
    }
    // The db handle was declared inside the try block and is gone by now, so none is left in this
    // function when the connection is closed.
    Db::close(QString::fromLatin1(ConnName));
    return 0;
}
