/*
 * Fills in the collection addresses an account leaves empty, then hands reminders, tasks and
 * contacts one after another to SyncCollection and stops at the first failure. LazySyncRunner
 * stands in front of that: its calls that need the module go through Load first and then ask the
 * module for a client or for its secrets, so RunSync itself works against IDavServer and knows
 * nothing of HTTP. Addresses, request count, held actions and conflicts travel back in
 * SyncRunResult, which is filled as far as the run got even when it fails.
 */
#include "dav/SyncAccount.h"

#include "PlatformLog.h"
#include "ProgramModule.h"
#include "services/ErrorOut.h"
#include "store/Database.h"
#include "sync/CalendarSyncItems.h"
#include "sync/ContactSyncItems.h"

namespace {
// Accepts a home with or without its closing slash: "/cal/u" and "/cal/u/" with the name "x" both
// give "/cal/u/x/".
QString InHome(QString home, const QString& name) {
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home + name + QLatin1Char('/');
}

// Fills the collections the account leaves empty: the first fitting one the server has, else a new one.
bool ChooseCollections(IDavServer& client, SyncRunResult* result, QString* error) {
    if (!result->calendarUrl.isEmpty() && !result->tasksUrl.isEmpty() && !result->addressBookUrl.isEmpty())
        return true;
    // Reached only when at least one address is empty, so an account with all three set spends no
    // requests on discovery.
    const std::optional<DavDiscovery> found = client.Discover(error);
    if (!found)
        return false;
    // Gives the first collection that fits and is not `taken`, or an empty string. A collection
    // can hold both events and tasks; without the `taken` test reminders and tasks would land in
    // the same one. With a single such collection on the server, reminders get it and tasks get a
    // new one.
    const auto pick = [&found](auto fits, const QString& taken) {
        for (const DavCollection& collection : found->collections) {
            if (fits(collection) && collection.href != taken)
                return collection.href;
        }
        return QString();
    };
    // Reminders choose before tasks, but a task list the account already names is left out here,
    // so the account's own choice wins over the order.
    if (result->calendarUrl.isEmpty())
        result->calendarUrl = pick([](const DavCollection& c) { return c.events; }, result->tasksUrl);
    if (result->tasksUrl.isEmpty())
        result->tasksUrl = pick([](const DavCollection& c) { return c.todos; }, result->calendarUrl);
    if (result->addressBookUrl.isEmpty())
        result->addressBookUrl = pick([](const DavCollection& c) { return c.addressBook; }, QString());

    // Without a home of its own kind, a new collection is placed under the principal.
    const QString calendarHome = found->calendarHome.isEmpty() ? found->principal : found->calendarHome;
    const QString bookHome = found->addressBookHome.isEmpty() ? found->principal : found->addressBookHome;
    if (result->calendarUrl.isEmpty()) {
        // The address goes into the result only after the server has made the collection. When a
        // later creation fails, the ones already made stay in the result.
        const QString href = InHome(calendarHome, QStringLiteral("quillon-reminders"));
        if (!client.MakeCalendar(href, QStringLiteral("Quillon 提醒"), QStringLiteral("VEVENT"), error))
            return false;
        result->calendarUrl = href;
    }
    if (result->tasksUrl.isEmpty()) {
        const QString href = InHome(calendarHome, QStringLiteral("quillon-tasks"));
        if (!client.MakeCalendar(href, QStringLiteral("Quillon 任务"), QStringLiteral("VTODO"), error))
            return false;
        result->tasksUrl = href;
    }
    if (result->addressBookUrl.isEmpty()) {
        const QString href = InHome(bookHome, QStringLiteral("quillon-contacts"));
        if (!client.MakeAddressBook(href, QStringLiteral("Quillon 联系人"), error))
            return false;
        result->addressBookUrl = href;
    }
    return true;
}
} // namespace

// `result` may be null; a local one then takes its place, so the code below need not test for it.
bool RunSync(IDavServer& client, const SyncAccount& account, SyncRunResult* result, QString* error) {
    SyncRunResult local;
    SyncRunResult& out = result ? *result : local;
    out.calendarUrl = account.calendarUrl;
    out.tasksUrl = account.tasksUrl;
    out.addressBookUrl = account.addressBookUrl;
    const int before = client.RequestCount();
    // The client counts over its whole life, so the run's share is a difference: 5 before and 17
    // after gives 12. Each return after this point goes through here to have the count set on
    // failure too.
    const auto done = [&](bool ok) {
        out.requests = client.RequestCount() - before;
        return ok;
    };
    if (!ChooseCollections(client, &out, error))
        return done(false);
    // Each conflict is told which local side holds it, for the conflict window to read both versions.
    const auto syncOne = [&](ISyncItems& items, const QString& collection, const QString& kind) {
        // The conflict list is shared by the three collections, so only entries from `first` on
        // belong to this one. With 2 from reminders and 1 more from tasks, only index 2 is marked
        // "tasks". Marking happens before the return, so conflicts of a failed collection have
        // their kind as well.
        const qsizetype first = out.summary.conflictList.size();
        const bool ok = SyncCollection(client, items, collection, &out.summary, error);
        for (qsizetype i = first; i < out.summary.conflictList.size(); ++i)
            out.summary.conflictList[i].kind = kind;
        return ok;
    };
    CalendarSyncItems reminders(CalendarSyncItems::Kind::Reminders, account.keepActions);
    const bool remindersDone = syncOne(reminders, out.calendarUrl, QStringLiteral("reminders"));
    // Read before the failure check, so a run that stops here still reports the actions held back.
    out.heldActions = reminders.HeldActions();
    if (!remindersDone)
        return done(false);
    CalendarSyncItems tasks(CalendarSyncItems::Kind::Tasks, account.keepActions);
    if (!syncOne(tasks, out.tasksUrl, QStringLiteral("tasks")))
        return done(false);
    ContactSyncItems contacts;
    return done(syncOne(contacts, out.addressBookUrl, QStringLiteral("contacts")));
}

// The values are given by position and must follow the field order of SyncCollectionChoice; the
// three flags would be easy to swap unnoticed.
QList<SyncCollectionChoice> CollectionChoices(const DavDiscovery& found) {
    QList<SyncCollectionChoice> choices;
    for (const DavCollection& collection : found.collections)
        choices.append(
            {collection.href, collection.name, collection.events, collection.todos, collection.addressBook});
    return choices;
}

LazySyncRunner::LazySyncRunner(QString folder) : folder_(std::move(folder)) {}

// module_ is declared after library_ and so is destroyed first, while its code is still mapped.
// QLibrary's destructor does not unload the library.
LazySyncRunner::~LazySyncRunner() = default;

// Tries once per runner and remembers the outcome: after a failure, later calls return the stored
// reason without touching the disk again.
bool LazySyncRunner::Load(QString* error) {
    if (!tried_) {
        tried_ = true;
        const QString path = ProgramModulePath(folder_, kSyncModuleFile);
        library_.setFileName(path);
        // resolve() loads the library when needed and gives null both for a file that cannot be
        // loaded and for a missing symbol; errorString() tells which. The compiler cannot check
        // this cast, so the exported function must keep the signature of SyncModuleEntry.
        auto entry = reinterpret_cast<SyncModuleEntry>(library_.resolve(kSyncModuleEntry));
        if (entry == nullptr)
            error_ = QStringLiteral("同步模块 %1 无法载入：%2").arg(path, library_.errorString());
        else
            module_.reset(entry());
        // Covers an entry point that returned null, for which the library has no error text. A
        // reason set above is kept.
        if (!module_ && error_.isEmpty())
            error_ = QStringLiteral("同步模块 %1 无法载入。").arg(path);
        if (!module_)
            qCWarning(lcPlatform).noquote() << error_;
    }
    if (!module_) {
        SetError(error, error_);
        return false;
    }
    return true;
}

// The order matters: module_ is null until Load succeeds, and the address is checked before a
// client is given the password. The client lives for this one run.
bool LazySyncRunner::Run(const SyncAccount& account, SyncRunResult* result, QString* error) {
    if (!Load(error) || !module_->CheckAddress(account.url, error))
        return false;
    const std::unique_ptr<IDavServer> client =
        module_->NewServer(account.url, account.user, account.password);
    return RunSync(*client, account, result, error);
}

// An empty list means discovery worked and found no collections; nullopt means it failed, with the
// reason in `error`.
std::optional<QList<SyncCollectionChoice>> LazySyncRunner::Discover(const SyncAccount& account,
                                                                    QString* error) {
    if (!Load(error) || !module_->CheckAddress(account.url, error))
        return std::nullopt;
    const std::unique_ptr<IDavServer> client =
        module_->NewServer(account.url, account.user, account.password);
    const std::optional<DavDiscovery> found = client->Discover(error);
    if (!found)
        return std::nullopt;
    return CollectionChoices(*found);
}

std::optional<QString> LazySyncRunner::Password(const QString& url, const QString& user, QString* error) {
    if (!Load(error))
        return std::nullopt;
    return module_->Secrets().Password(url, user, error);
}

// The store is reached only once the module is loaded; otherwise `error` holds the reason from
// Load.
bool LazySyncRunner::SetPassword(const QString& url, const QString& user, const QString& password,
                                 QString* error) {
    return Load(error) && module_->Secrets().SetPassword(url, user, password, error);
}
