// The page existence check of the debug menu: requests the page of every
// plain web title in the work folder's "Template.tpl", lists the ones that
// could not be fetched, offers to delete each from the template and rewrites
// the file.
#pragma once

class WebFetcher;

// Runs the check with the patrol dialog's fetch state (a fresh one: status
// lines empty, fetchErrorCode 0). Questions go through the dialogs hook.
void CheckWebPages(WebFetcher& form);

// The debug-menu command "WebPage存在Check(&W)" (WebPageCheckW1): a patrol
// dialog's fetch state made for the check, with the settings' proxy.
void WebPageCheckW1Click();
