/*
 * Registers the address-book command on the view. Running it loads the contact library from the
 * plug-in's folder, else the program's folder, takes the source from the ContactsFile setting or,
 * with no plug-in and no saved file, from a file dialog whose answer is saved, fetches into the
 * store's contacts and refreshes the current list.
 */
#include "gui/export/ContactNames.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <filesystem>
#include <string>

#include "core/export/ContactLibrary.h"
#include "core/settings/ProgramFiles.h"
#include "core/settings/Settings.h"
#include "gui/base/CommandIds.h"
#include "gui/base/LangText.h"
#include "gui/base/TextIds.h"
#include "gui/views/COrvixView.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {

constexpr const char* kContactsFileKey = "ContactsFile";

ContactsFileChooser& Chooser() {
    // A function-local static, so the test hook starts empty and lives as long as the program.
    static ContactsFileChooser chooser;
    return chooser;
}

std::optional<QString> ChooseContactsFile(QWidget* parent) {
    if (Chooser()) {
        return Chooser()();
    }
    const QString file = QFileDialog::getOpenFileName(
        parent, Lang(text::kNamesFromOutlook), QString(),
        QStringLiteral("vCard, CSV (*.vcf *.vcard *.csv *.VCF *.CSV);;* (*)"));
    // Cancel yields an empty name, which becomes no file.
    if (file.isEmpty()) {
        return std::nullopt;
    }
    return file;
}

void FetchContactNames(COrvixView& view, ViewContext& context) {
    // Beside the program, or in its library folder once installed.
    const std::filesystem::path plugin = FindProgramLibrary(kContactPluginName);
    ContactLibrary library(
        plugin.empty() ? std::filesystem::path(QCoreApplication::applicationDirPath().toStdString())
                       : plugin.parent_path());
    std::string source = GetSettingString(kContactsFileKey);
    // With the plug-in no file is needed; a saved file is reused without asking.
    if (!library.UsesPlugin() && source.empty()) {
        const std::optional<QString> chosen = ChooseContactsFile(&view);
        if (!chosen) {
            return;
        }
        source = chosen->toStdString();
        WriteSettingString(kContactsFileKey, source);
    }
    // An unusable CountryCode leaves the exact comparison every version has made.
    context.store.outlookContacts.SetCountryCode(GetCountryCodeSetting().value_or(0));
    const ContactFetch fetch = library.Fetch(source, context.store.outlookContacts);
    if (fetch.sourceUnreadable) {
        // Gone or unusable: the next run asks for the address book again.
        WriteSettingString(kContactsFileKey, "");
    }
    // Without a host nothing is refreshed, though the contacts were still fetched.
    if (context.host != nullptr) {
        context.host->RefreshCurrentList();
    }
}

}  // namespace

void RegisterContactNamesCommand(COrvixView& view, ViewContext& context) {
    // Captures the view and context by reference, so both must outlive the registered command.
    view.RegisterCommand(ID_OUTLOOK_NAMES, [&view, &context] { FetchContactNames(view, context); });
}

ContactsFileChooser SetContactsFileChooserForTesting(ContactsFileChooser chooser) {
    // Moves the current hook out before installing the new one, so the caller can put it back
    // later.
    ContactsFileChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

}  // namespace orvix::gui
