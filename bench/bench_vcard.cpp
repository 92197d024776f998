#include "BenchEnv.h"
#include "SqliteFloor.h"

#include "contacts/Person.h"
#include "contacts/VCard.h"
#include "store/Database.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
// One card with a single content line of `bytes` octets, folded every 75 as a writer folds it: a note
// ("NOTE:xxx..."), or a parameter whose colon comes only at the very end ("NOTE;X-P=xxx...:v").
QByteArray FoldedLineCard(qint64 bytes, bool colonAtTheEnd) {
    QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:长\r\n";
    out += colonAtTheEnd ? "NOTE;X-P=" : "NOTE:";
    qint64 written = colonAtTheEnd ? 9 : 5;
    while (written < bytes) {
        out += written % 75 == 0 ? QByteArray("\r\n x") : QByteArray("x");
        ++written;
    }
    out += colonAtTheEnd ? ":v\r\nEND:VCARD\r\n" : "\r\nEND:VCARD\r\n";
    return out;
}

// One card with `lines` NOTE lines, each kept beside the one before.
QByteArray NoteLinesCard(qint64 lines) {
    QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:多\r\n";
    for (qint64 i = 0; i < lines; ++i)
        out += "NOTE:第 " + QByteArray::number(i) + " 行\r\n";
    out += "END:VCARD\r\n";
    return out;
}

// What every reader does at the least with these bytes: one pass that decodes them and finds the lines.
qint64 DecodeAndCountLines(const QByteArray& data) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(data);
    return text.count(QLatin1Char('\n'));
}

QList<cPersonFields> Contacts(int count) {
    QList<cPersonFields> contacts(count);
    for (int i = 0; i < count; ++i) {
        cPersonFields& p = contacts[i];
        p.personName = QStringLiteral("联系人 %1").arg(i);
        p.sex = i % 2 ? QStringLiteral("男") : QStringLiteral("女");
        p.birthday = QDate(1970, 1, 1).addDays(i % 15000);
        p.subjection = QStringLiteral("组 %1").arg(i % 20);
        p.thetag = QStringLiteral("tag%1 tag%2").arg(i % 100).arg((i + 7) % 100);
        p.mobilePhone = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        p.EMail = QStringLiteral("user%1@example.com").arg(i);
        p.address = QStringLiteral("中关村大街 %1 号").arg(i);
        p.city = QStringLiteral("北京");
        p.company = QStringLiteral("公司 %1").arg(i % 300);
        p.memorandum = QStringLiteral("备注 %1\n第二行").arg(i);
    }
    return contacts;
}
} // namespace

// Reading one card with one folded line of N octets (1.28 MB at the largest): linear in N, also when the
// line's colon comes last.
static void BM_ReadVCardFoldedLine(benchmark::State& state) {
    const QByteArray data = FoldedLineCard(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        const VCardReadResult read = ReadVCards(data);
        if (read.contacts.size() != 1)
            std::abort();
        benchmark::DoNotOptimize(read.contacts.first().memorandum.size());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ReadVCardFoldedLine)
    ->ArgsProduct({{160000, 320000, 640000, 1280000}, {0, 1}})
    ->ArgNames({"bytes", "colon_at_end"})
    ->Unit(benchmark::kMillisecond);

static void BM_FloorVCardFoldedLine(benchmark::State& state) {
    const QByteArray data = FoldedLineCard(state.range(0), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeAndCountLines(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_FloorVCardFoldedLine)
    ->ArgsProduct({{160000, 320000, 640000, 1280000}, {0, 1}})
    ->ArgNames({"bytes", "colon_at_end"})
    ->Unit(benchmark::kMillisecond);

// Reading one card with N NOTE lines (100,000 at the largest): linear in N.
static void BM_ReadVCardNoteLines(benchmark::State& state) {
    const QByteArray data = NoteLinesCard(state.range(0));
    for (auto _ : state) {
        const VCardReadResult read = ReadVCards(data);
        if (read.contacts.size() != 1)
            std::abort();
        benchmark::DoNotOptimize(read.contacts.first().memorandum.size());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadVCardNoteLines)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

static void BM_FloorVCardNoteLines(benchmark::State& state) {
    const QByteArray data = NoteLinesCard(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeAndCountLines(data));
    state.SetBytesProcessed(state.iterations() * data.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FloorVCardNoteLines)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Importing a file of N contacts into an empty address book: read, stored, tags counted.
static void BM_ImportVCards(benchmark::State& state) {
    BenchEnv env;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.vcf"));
    QString error;
    if (!ExportVCardFile(path, Contacts(int(state.range(0))), &error))
        std::abort();
    for (auto _ : state) {
        const VCardImportResult result = ImportVCardFile(path);
        if (result.added != state.range(0))
            std::abort();
        state.PauseTiming();
        Execute(QStringLiteral("delete from bus_person"));
        Execute(QStringLiteral("delete from bus_tag"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportVCards)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the same rows (their tags as text, not counted) written straight through SQLite's C interface,
// one statement prepared once, in one transaction.
static void BM_SqliteImportVCards(benchmark::State& state) {
    BenchEnv env;
    const QList<cPersonFields> contacts = Contacts(int(state.range(0)));
    for (auto _ : state) {
        {
            SqliteFloor floor;
            floor.Exec("begin immediate");
            floor.Prepare(QStringLiteral(
                "insert into bus_person (personID, personName, sex, birthday, subjection, thetag, "
                "mobilePhone, "
                "EMail, address, city, company, memorandum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 0; i < contacts.size(); ++i) {
                const cPersonFields& p = contacts.at(i);
                floor.BindText(1, QStringLiteral("%1").arg(i, 17, 10, QLatin1Char('0')));
                floor.BindText(2, p.personName);
                floor.BindText(3, p.sex);
                floor.BindText(4, p.birthday->toString(QStringLiteral("yyyy-MM-dd")));
                floor.BindText(5, p.subjection);
                floor.BindText(6, *p.thetag);
                floor.BindText(7, p.mobilePhone);
                floor.BindText(8, p.EMail);
                floor.BindText(9, p.address);
                floor.BindText(10, p.city);
                floor.BindText(11, p.company);
                floor.BindText(12, p.memorandum);
                floor.Step();
            }
            floor.Exec("commit");
        }
        state.PauseTiming();
        Execute(QStringLiteral("delete from bus_person"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SqliteImportVCards)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
