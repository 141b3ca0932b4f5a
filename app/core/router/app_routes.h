#pragma once

// The application's route table, in one place: every route with its path, name, page, parameters
// and their conversions, extra, navigator, redirect, exit guard and scope.
//
// Under the root navigator: "/splash", "/auth" (with "signin"), "/onboarding" and the main shell
// (the desktop shell with its sidebar, navigator "shell"). The main shell holds, in this order,
// the tab shell (a stateful shell with the four branches "/app", "/discovers", "/practice" and
// "/settings", each with a navigator of its own), the settings routes ("/settings-..."), which
// open over the tab shell, and the feature routes, among them the player shell (navigator
// "player") with "/awesome-player" and its child "edit-sentence". The fourth branch's route is
// named "/settings", slash included.

#include "core/router/route_table.h"

#include <QString>

namespace velmo {

// The keys of the application's navigators.
struct AppNavigators
{
    static QString root() { return QStringLiteral("root"); }
    static QString shell() { return QStringLiteral("shell"); }
    static QString tabShell() { return QStringLiteral("tab-shell"); }
    static QString homeBranch() { return QStringLiteral("branch-app"); }
    static QString discoversBranch() { return QStringLiteral("branch-discovers"); }
    static QString practiceBranch() { return QStringLiteral("branch-practice"); }
    static QString settingsBranch() { return QStringLiteral("branch-settings"); }
    static QString player() { return QStringLiteral("player"); }
};

// Built on first use, kept for the run.
const RouteTable &appRouteTable();

} // namespace velmo
