#pragma once

// Registers the desktop shell around the main shell's navigator: the shell reads the sidebar's
// app-wide holder and follows the router's current location.

namespace velmo {

class PageRegistry;

void registerAppShellPages(PageRegistry &pages);

} // namespace velmo
