// The page site of a GTK host: the page is a GtkOverlay with the movie's web
// view at the bottom and one drawing area per text box above it. Made and
// used on GTK's thread; the site's queue is dispatched from GTK's main loop.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>

#include "CPageSite.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo_rectangle_int GdkRectangle;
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
    // The folders whose files the page may read (the movie must be in one);
    // none: the folder of the movie. Set before the movie is made.
    void SetCourseRoots(std::vector<std::string> roots) { m_roots = std::move(roots); }

    std::unique_ptr<IFlashMovie> CreateMovie() override;
    // Under the folders the movie's page reads (the course roots, else the
    // movie's folder); nothing before the movie is made.
    std::string ConfineFile(const std::string& path, std::string* reason) override;
    void OnBoxChanged(CTextBoxWindow& box, CTextBoxWindow::CHANGE change) override;
    void OnBoxDestroyed(CTextBoxWindow& box) override;
    // The video shows in a gtksink widget over the web view; full screen, in
    // a full-screen window of its own, which a click or a key release leaves.
    GstElement* CreateVideoSink(CDXVideo& video) override;
    void OnVideoChanged(CDXVideo& video) override;
    void OnVideoDestroyed(CDXVideo& video) override;
    // The page widget and its children drawn into an image.
    std::unique_ptr<CDC> CapturePage(int width, int height) override;
    GtkWidget* GetVideoWidget(const CDXVideo& video) const;
    // Where the page's video shows (page pixels): false when none shows.
    bool GetVideoPlacement(RECT* rect) const;
    // The file the shown video plays ("" when none).
    CString GetVideoFile() const;

    // VELMORA_PAGE_DIR when set, else the folder the build put the page in.
    static std::string GetPageFolder();

private:
    static gboolean Dispatch(gpointer self);

    std::string m_folder;
    std::vector<std::string> m_roots;
    GtkWidget* m_overlay = nullptr;
    CWebMovie* m_movie = nullptr;
    std::map<const CTextBoxWindow*, GtkWidget*> m_boxes;
    struct VideoView {
        GtkWidget* box = nullptr;     // event box holding the sink's widget, ours
        GtkWidget* window = nullptr;  // the full-screen window while full screen
        CString file;
        RECT rect{0, 0, 0, 0};  // where it shows in the page
    };
    std::map<const CDXVideo*, VideoView> m_videos;
    void DropVideo(const CDXVideo& video);
    static gboolean PlaceVideo(GtkWidget* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer self);
    bool m_placing = false;
    std::shared_ptr<CWebPageSite*> m_alive;
};
