// The consistency checks of the Tools menu and the pop-up menus, the size reports and the
// where-used chain.
#include <QAction>
#include <QMenu>
#include <functional>

#include "editor/command_wiring.h"
#include "editor/main_form.h"
#include "editor/multisamples_page.h"
#include "maintenance/check_commands.h"
#include "maintenance/sizes.h"
#include "maintenance/where_used.h"

namespace kb::gui {

namespace {

// Converts with the view's explicit length, so the text need not be null-terminated.
QString caption(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A negative current index maps to record 0 instead of wrapping in the size_t cast: -1 gives 0.
size_t record(int current) {
    return current < 0 ? 0 : static_cast<size_t>(current);
}

// What each fixing check changed, for the refresh.
int refreshMaskOf(maintenance::CheckId id) {
    // Checks not listed give 0, and the wired command then calls no Refresh.
    switch (id) {
        case maintenance::CheckId::RemoveUnusedMultisamples:
            return refresh::kMultisamples | refresh::kFiles | refresh::kSounds |
                   refresh::kLibraryPath;
        case maintenance::CheckId::ReverbDamping:
        case maintenance::CheckId::FixDuplicatedSounds:
            return refresh::kPresets;
        case maintenance::CheckId::FixStereoGroup:
            return refresh::kSounds | refresh::kSoundManager;
        default:
            return 0;
    }
}

// Puts "Where is this used?" right after `anchor` in the pop-up menu that holds it; the item runs
// through the main window's command guard like every wired command.
void addWhereUsedItem(TForm1& form, const QString& anchor,
                      std::function<maintenance::WhereUsedStart()> start) {
    // The first menu item found with the anchor caption gets the new item, and the function
    // returns at once, so later matches get nothing.
    for (QMenu* menu : form.findChildren<QMenu*>()) {
        const QList<QAction*> items = menu->actions();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i]->text() != anchor)
                continue;
            auto* item = new QAction(caption(maintenance::kWhereUsedCaption), menu);
            // insertAction puts the item before the given action; nullptr appends it, which covers
            // an anchor that is the menu's last item.
            menu->insertAction(i + 1 < items.size() ? items[i + 1] : nullptr, item);
            QObject::connect(item, &QAction::triggered, &form, [&form, start] {
                // start() runs at click time, so it reads the current row when the item is chosen,
                // not when it was wired.
                form.runCommand([&] {
                    maintenance::ShowWhereUsed(form.workspace().working(), start(),
                                               form.userInterface());
                    return true;
                });
            });
            return;
        }
    }
    // Reached only when no menu holds the anchor; the assert fires in debug builds only.
    Q_ASSERT_X(false, "addWhereUsedItem", qPrintable(anchor));
}

}  // namespace

void wireCheckCommands(TForm1& form) {
    for (const maintenance::CheckInfo& info : maintenance::CheckTable()) {
        // The check id is copied per item; the current sound and multisample are read at each
        // click.
        wireCommand(form, caption(info.menuCaption), [&form, id = info.id] {
            const maintenance::CurrentItems current{record(form.currentSound()),
                                                    record(form.currentMultisample())};
            maintenance::RunCheckCommand(form.workspace(), id, current, form.userInterface());
            if (const int mask = refreshMaskOf(id); mask != 0)
                form.Refresh(mask);
        });
    }
    wireCommand(form, "What is size of this sound?", [&form] {
        maintenance::ShowSoundSize(form.workspace().working(), record(form.currentSound()),
                                   form.userInterface());
    });
    wireCommand(form, "What is size of this multisample ?", [&form] {
        maintenance::ShowMultisampleSize(form.workspace().working(),
                                         record(form.currentMultisample()), form.userInterface());
    });
    addWhereUsedItem(form, "Where is used this sound?", [&form] {
        return maintenance::WhereUsedStart{
            maintenance::WhereUsedStart::Kind::Sound, {}, record(form.currentSound())};
    });
    addWhereUsedItem(form, "Where is used this multisample ?", [&form] {
        return maintenance::WhereUsedStart{
            maintenance::WhereUsedStart::Kind::Multisample, {}, record(form.currentMultisample())};
    });
    // The files grid: the WAV file of the current slot.
    addWhereUsedItem(form, "Open WAV File Location In Windows Explorer...", [&form] {
        // With no current index the row is -1. The bound check then leaves path empty, so the
        // where-used search starts from an empty path.
        const int slot = form.multisamplesPage()->filesGrid()->currentIndex().row();
        const bank::Bank& b = form.workspace().working();
        std::string path;
        if (slot >= 0 && size_t(slot) < bank::kSlotsPerMultisample) {
            path = b.multisamplePath(record(form.currentMultisample()), size_t(slot));
        }
        return maintenance::WhereUsedStart{maintenance::WhereUsedStart::Kind::Path, path, 0};
    });
}

}  // namespace kb::gui
