#pragma once
// The view's command "names from the address book" (32781): empties the store's contacts, fetches
// them through the contact library (a plug-in beside the program, else the address book file or
// folder named in the `ContactsFile` setting, asked for once with a file dialog) and has the
// current records read again, so that the card loader names the callers. Runs on the UI thread,
// while no load runs (the view's busy rule), as the loader reads the contacts without a lock.
#include <QString>
#include <functional>
#include <optional>

namespace orvix::gui {

class COrvixView;
class ViewContext;

void RegisterContactNamesCommand(COrvixView& view, ViewContext& context);

// Answers the file dialog instead of the user: the chosen file, or nothing for Cancel.
using ContactsFileChooser = std::function<std::optional<QString>()>;
// Installs `chooser` (empty: the real dialog again); returns the previous one.
ContactsFileChooser SetContactsFileChooserForTesting(ContactsFileChooser chooser);

}  // namespace orvix::gui
