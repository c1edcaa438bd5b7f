/* The floor the GTK build is measured against: the least a GTK 3 program
 * is, one empty window, with GL kept out as the program keeps it out. */
#include <gtk/gtk.h>

int main(int argc, char** argv) {
    g_setenv("GDK_GL", "disable", FALSE);
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare window");
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show(window);
    gtk_main();
    return 0;
}
