// The page site of a GTK host: the page is a GtkOverlay with the movie's web
// view at the bottom and one drawing area per text box above it. Made and
// used on GTK's thread; the site's queue is dispatched from GTK's main loop.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <glib.h>

#include "CPageSite.h"

typedef struct _GtkWidget GtkWidget;
class CWebMovie;

class VELMORA_EXPORT CWebPageSite : public CPageSite {
public:
    // pageFolder holds page.html, bridge.js and Ruffle (node_modules);
    // empty: GetPageFolder().
    explicit CWebPageSite(std::string pageFolder = {});
    ~CWebPageSite() override;

    // The page's widget, for the host to put in its window.
    GtkWidget* GetWidget() const { return m_overlay; }
    // The movie of the page, once made.
    CWebMovie* GetMovie() const { return m_movie; }
    GtkWidget* GetBoxWidget(const CTextBoxWindow& box) const;

    std::unique_ptr<IFlashMovie> CreateMovie() override;
    void OnBoxChanged(CTextBoxWindow& box, CTextBoxWindow::CHANGE change) override;
    void OnBoxDestroyed(CTextBoxWindow& box) override;

    // VELMORA_PAGE_DIR when set, else the folder the build put the page in.
    static std::string GetPageFolder();

private:
    static gboolean Dispatch(gpointer self);

    std::string m_folder;
    GtkWidget* m_overlay = nullptr;
    CWebMovie* m_movie = nullptr;
    std::map<const CTextBoxWindow*, GtkWidget*> m_boxes;
    std::shared_ptr<CWebPageSite*> m_alive;
};
