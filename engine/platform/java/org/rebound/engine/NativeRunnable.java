// The engine's Java-side runnable: run() calls back into the native bridge (JniBridge) that
// made it. Built into the Android app and into the JNI tests.
package org.rebound.engine;

public final class NativeRunnable implements Runnable {
  private final long bridge;
  private final long id;

  public NativeRunnable(long bridge, long id) {
    this.bridge = bridge;
    this.id = id;
  }

  @Override
  public void run() {
    nativeRun(bridge, id);
  }

  private static native void nativeRun(long bridge, long id);
}
