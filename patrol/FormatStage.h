// The format stage of a web patrol: every checked web title whose page was
// fetched in this run becomes a document (the title's address, its converted
// main page, then one section per followed link page), installed through the
// document builder in its patrol mode.
#pragma once
#include <string>

struct PatrolState;

// Formats every checked web title of the run. Only the page files the fetch
// stage recorded in state.fetchedPageFiles are read; titles in
// notUpdatedTitleList are skipped.
void FormatWebPages(PatrolState& state);

// Puts text into the main text view and installs it as the patrol document
// title of the title at Run().patrolTitleIdx. False when the build reported a
// failure (its text or .pdb not written).
bool InstallWebPage(std::string text, const std::string& title);

// True when path is one of the page files fetched in this run, is still
// there and its name has none of the binary extensions.
bool IsFetchedPage(const PatrolState& state, const std::string& path);
