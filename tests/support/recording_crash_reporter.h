#pragma once

// A crash reporter that records what reaches it, for tests of the features that report.

#include "shared/services/crash_reporting/crash_reporter.h"

#include <QList>
#include <QString>

#include <exception>

namespace velmo::testing {

class RecordingCrashReporter final : public CrashReporter
{
public:
    struct Message
    {
        QString message;
        CrashLevel level = CrashLevel::info;
        CrashScope scope;
    };
    struct Exception
    {
        std::exception_ptr error;
        CrashScope scope;
    };

    void addBreadcrumb(CrashBreadcrumb breadcrumb) override { breadcrumbs.append(breadcrumb); }
    void reportMessage(QString message, CrashLevel level, CrashScope scope) override
    {
        messages.append({message, level, scope});
    }
    void reportException(std::exception_ptr error, CrashScope scope) override
    {
        exceptions.append({error, scope});
    }

    void setUser(std::optional<CrashUser> user) override { users.append(user); }
    void setScopeTag(const QString &key, const QString &value) override
    {
        scopeTags.insert(key, value);
    }
    void setScopeContext(const QString &name, json::Object context) override
    {
        scopeContexts[name.toStdString()] = std::move(context);
    }

    // The messages of the breadcrumbs of one category, in order.
    QStringList breadcrumbMessages(const QString &category) const
    {
        QStringList result;
        for (const CrashBreadcrumb &breadcrumb : breadcrumbs) {
            if (breadcrumb.category == category && breadcrumb.message)
                result.append(*breadcrumb.message);
        }
        return result;
    }

    QList<CrashBreadcrumb> breadcrumbs;
    QList<Message> messages;
    QList<Exception> exceptions;
    // Every user set, none for a clearing, in order.
    QList<std::optional<CrashUser>> users;
    // The scope as it stands.
    StringMap scopeTags;
    json::Object scopeContexts;
};

} // namespace velmo::testing
