#include "ScreenReaderNames.h"

#include <gtk/gtk.h>

#include "Mnemonic.h"
#include "TControl.h"
#include "WidgetPeer.h"

namespace gtkb {

void NameByHeading(WidgetPeer& Target, WidgetPeer& Label) {
    // The mnemonic link gives both ends the labelled-by / label-for
    // relations; the name is set too, for readers that only read names.
    gtk_label_set_mnemonic_widget(GTK_LABEL(Label.Widget()), Target.Widget());
    atk_object_set_name(gtk_widget_get_accessible(Target.Widget()), WithoutMnemonic(Label.Control().Caption).c_str());
}

}  // namespace gtkb
