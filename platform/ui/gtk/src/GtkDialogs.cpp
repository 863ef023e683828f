// Message boxes as GtkMessageDialog and file dialogs as GtkFileChooserNative,
// each run in its own nested main loop.
#include <cctype>

#include "GtkInternal.h"

namespace kivo::ui::gtk {

namespace {

// Masking leaves only the icon's bits, so the button and default flags of the same style cannot
// disturb the choice; a style without an icon gets the plain type.
GtkMessageType messageType(unsigned style) {
    switch (style & kIconMask) {
    case kIconError: return GTK_MESSAGE_ERROR;
    case kIconQuestion: return GTK_MESSAGE_QUESTION;
    case kIconWarning: return GTK_MESSAGE_WARNING;
    case kIconInformation: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
    }
}

// No falls to the default branch, being the only other answer that showMessageDialog passes.
const char* answerLabel(int answer) {
    switch (answer) {
    case kAnswerOk: return "OK";
    case kAnswerCancel: return "Cancel";
    case kAnswerYes: return "Yes";
    default: return "No";
    }
}

// File patterns match ignoring case: "*.stk" becomes "*.[Ss][Tt][Kk]".
std::string caseInsensitivePattern(const std::string& pattern) {
    // Characters other than letters, such as the star and the dot, pass unchanged. The cast to
    // unsigned char matters because isalpha is undefined for negative values, which bytes beyond
    // ASCII can have.
    std::string result;
    for (char c : pattern) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            result += '[';
            result += static_cast<char>(std::toupper(u));
            result += static_cast<char>(std::tolower(u));
            result += ']';
        } else {
            result += c;
        }
    }
    return result;
}

// One filter may hold several patterns parted by semicolons: "*.stk;*.tif" adds two. Empty pieces
// are skipped, so a semicolon at the end does no harm.
void addFilter(GtkFileChooser* chooser, const FileFilter& filter) {
    GtkFileFilter* gtkFilter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtkFilter, filter.description.c_str());
    size_t start = 0;
    while (start <= filter.pattern.size()) {
        size_t end = filter.pattern.find(';', start);
        std::string one = filter.pattern.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty()) gtk_file_filter_add_pattern(gtkFilter, caseInsensitivePattern(one).c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The chooser takes over the new filter's floating reference, so it is not released here.
    gtk_file_chooser_add_filter(chooser, gtkFilter);
}

}  // namespace

int showMessageDialog(const MessageBoxRequest& request) {
    // The text goes in as an argument of "%s", so a percent sign in it is shown and not read as a
    // format.
    GtkWidget* dialog = gtk_message_dialog_new(gtkWindowOf(request.owner), GTK_DIALOG_MODAL, messageType(request.style),
                                               GTK_BUTTONS_NONE, "%s", request.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.caption.c_str());
    // Each answer doubles as its button's response id, so the dialog's result needs no
    // translation; the list also fixes the order in which buttons are added.
    for (int answer : {kAnswerYes, kAnswerNo, kAnswerOk, kAnswerCancel})
        if (offersAnswer(request.style, answer)) gtk_dialog_add_button(GTK_DIALOG(dialog), answerLabel(answer), answer);
    int fallback = defaultAnswer(request.style);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), fallback);
    // Blocks in a nested loop until a button is pressed or the box is closed. Closing yields a
    // negative GTK code, which is no answer and is replaced below.
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Closing the box answers as Esc does: Cancel where offered, else the default.
    if (!offersAnswer(request.style, response))
        response = offersAnswer(request.style, kAnswerCancel) ? kAnswerCancel : fallback;
    return response;
}

// Empty when the user cancels, and also when the choice has no local file name.
std::optional<std::string> chooseFile(const FileDialogRequest& request) {
    bool save = request.kind == FileDialogKind::save;
    std::string title = !request.title.empty() ? request.title : save ? "Save As" : "Open";
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title.c_str(), gtkWindowOf(request.owner),
                                    save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    if (!request.initialFolder.empty()) gtk_file_chooser_set_current_folder(chooser, request.initialFolder.c_str());
    for (const FileFilter& filter : request.filters) addFilter(chooser, filter);
    std::optional<std::string> chosen;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
        if (char* name = gtk_file_chooser_get_filename(chooser)) {
            // GTK hands over an allocated string, so it is copied and then freed.
            chosen = name;
            g_free(name);
        }
    }
    // The native chooser is not a widget: its creator holds the reference and drops it here, after
    // the name has been read.
    g_object_unref(native);
    return chosen;
}

}  // namespace kivo::ui::gtk
