#pragma once
// The main screen: the banner with the settings button, the tagline, the
// storage line when the store could not be opened or a stored library could
// not be read (and was set aside), the five kinds to start a design from, and
// the saved designs (most recently saved first) to open or delete. It keeps
// nothing of its own: every change of the state shows again at once.
#include <string>
#include <vector>

#include "core/build/design.h"
#include "ui/screens/home/banner.h"
#include "ui/screens/home/design_card.h"
#include "ui/screens/home/kind_card.h"
#include "ui/shell/screen.h"
#include "ui/widgets/section_title.h"

class QLabel;
class QVBoxLayout;

namespace vt {

class Thumbnails;
class VtDialog;
class HomeScreen : public Screen {
    Q_OBJECT
public:
    explicit HomeScreen(AppScope& scope, QWidget* parent = nullptr);

    void showState() override;

    // Pushes the editor for a fresh design of `kind` (not in the library
    // until the editor saves it).
    // `photo` (optional): a picture file to start from instead of asking for one.
    void newDesign(DesignKind kind, const QString& photo = {});
    // Pushes the editor for a copy of the saved design.
    void open(const std::string& id);
    // Asks, then deletes the design and both of its photo files.
    VtDialog* askDelete(const std::string& id);
    void openSettings();

    Banner* banner() const { return banner_; }
    const std::vector<KindCard*>& kindCards() const { return kindCards_; }
    const std::vector<DesignCard*>& designCards() const { return designCards_; }
    QLabel* emptyText() const { return empty_; }
    QLabel* storageFailedText() const { return storage_; }
    QLabel* tagline() const { return tagline_; }
    SectionTitle* designsTitle() const { return designsTitle_; }

private:
    void syncDesigns();
    void thumbnailReady(const QString& name);

    Banner* banner_;
    QLabel* tagline_;
    QLabel* storage_;
    std::vector<KindCard*> kindCards_;
    SectionTitle* designsTitle_;
    QLabel* empty_;
    QWidget* designsBox_;
    QVBoxLayout* designsLayout_;
    std::vector<DesignCard*> designCards_;
};

} // namespace vt
