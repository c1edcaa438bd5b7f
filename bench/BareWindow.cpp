/* The floor the GTK build is measured against: the least a GTK 3 program
 * is, one empty window, with GL kept out as the program keeps it out.
 *
 * With --boxes it is the floor of a reminder box instead: its window starts
 * minimized with a line of text measured in it, as the program's main
 * window does, and a second after each box has gone the next one comes up,
 * the least a box with a line of text and an OK button is: kept above, OK
 * the default, Enter answers it. The memory start-up and each box freed is
 * given back once they are over, as the program does, so that what stays is
 * the toolkit's. */
#include <gtk/gtk.h>
#include <malloc.h>

namespace {

constexpr guint BoxEveryMs = 1000;

gboolean ShowBox(gpointer);

gboolean ReleaseFreedMemory(gpointer) {
    malloc_trim(0);
    return G_SOURCE_REMOVE;
}

void BoxGone(GtkWidget*, gpointer) {
    g_idle_add_full(G_PRIORITY_LOW, ReleaseFreedMemory, nullptr, nullptr);
    g_timeout_add(BoxEveryMs, ShowBox, nullptr);
}

void Answered(GtkWidget*, gpointer Box) { gtk_widget_destroy(GTK_WIDGET(Box)); }

gboolean ShowBox(gpointer) {
    GtkWidget* box = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(box), "Bare box");
    gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(column), 12);
    gtk_box_pack_start(GTK_BOX(column), gtk_label_new("Micro-pause"), TRUE, TRUE, 0);
    GtkWidget* ok = gtk_button_new_with_label("OK");
    gtk_widget_set_can_default(ok, TRUE);
    gtk_box_pack_start(GTK_BOX(column), ok, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(box), column);
    gtk_window_set_default(GTK_WINDOW(box), ok);
    gtk_window_set_focus(GTK_WINDOW(box), ok);
    g_signal_connect(ok, "clicked", G_CALLBACK(Answered), box);
    g_signal_connect(box, "destroy", G_CALLBACK(BoxGone), nullptr);
    gtk_widget_show_all(box);
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    g_setenv("GDK_GL", "disable", FALSE);
    gtk_init(&argc, &argv);
    bool boxes = argc > 1 && g_str_equal(argv[1], "--boxes");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare window");
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (boxes) {
        gtk_container_add(GTK_CONTAINER(window), gtk_label_new("Micro-pause"));
        gtk_window_iconify(GTK_WINDOW(window));
        g_timeout_add(2 * BoxEveryMs, ShowBox, nullptr);
        g_idle_add_full(G_PRIORITY_LOW, ReleaseFreedMemory, nullptr, nullptr);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
