#pragma once

// Registers the on-boarding page ("/onboarding") over the app-wide on-boarding and app
// configuration holders.

namespace velmo {

class PageRegistry;

void registerOnBoardingPages(PageRegistry &pages);

} // namespace velmo
