// Stand-in for android.widget.Toast: makeText and show as on Android, except that show() records
// the toast (text, duration, context, thread) where the test can read it.
package android.widget;

import android.content.Context;
import java.util.ArrayList;
import java.util.List;

public class Toast {
  public static final int LENGTH_SHORT = 0;
  public static final int LENGTH_LONG = 1;

  private static final List<String> shown = new ArrayList<>();

  private final Context context;
  private final CharSequence text;
  private final int duration;

  private Toast(Context context, CharSequence text, int duration) {
    this.context = context;
    this.text = text;
    this.duration = duration;
  }

  public static Toast makeText(Context context, CharSequence text, int duration) {
    if (context == null) throw new NullPointerException("context");
    return new Toast(context, text, duration);
  }

  public void show() {
    synchronized (shown) {
      shown.add(text + "|" + duration + "|" + context + "|" + Thread.currentThread().getName());
    }
  }

  // Test helper: every toast shown so far as "text|duration|context|thread", then forgets them.
  public static String[] takeShown() {
    synchronized (shown) {
      String[] out = shown.toArray(new String[0]);
      shown.clear();
      return out;
    }
  }
}
