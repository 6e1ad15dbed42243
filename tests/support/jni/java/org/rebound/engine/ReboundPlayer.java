// Stand-in for the engine's Android player class: holds the running activity in a static field,
// as the real one does once the activity is created.
package org.rebound.engine;

import android.app.Activity;

public final class ReboundPlayer {
  public static Activity currentActivity;

  private ReboundPlayer() {}
}
